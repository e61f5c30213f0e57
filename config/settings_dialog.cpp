// The dialog's window, built with FLTK. Compiled without the Shift-JIS
// flag: the toolkit's headers do not build under it, and the toolkit takes
// UTF-8, which the captions arrive in.
#include "config/settings_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>

#include <memory>

#include "platform/charset.h"
#include "platform/file.h"

namespace {

bool EqualsExe(const std::string& text) {
  if (text.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i)
    if ((text[i] | 0x20) != "exe"[i]) return false;
  return true;
}

struct Rect {
  int x, y, w, h;
};

// Pixel layout of the dialog, in the order its controls are made (which
// is also the keyboard order: OK first, as the default button).
constexpr Rect kWindow = {0, 0, 540, 400};
constexpr Rect kOk = {318, 356, 100, 30};
constexpr Rect kCancel = {428, 356, 100, 30};
constexpr Rect kPortInput = {28, 44, 76, 28};
constexpr Rect kPortNote = {116, 38, 404, 44};
constexpr Rect kFolderInput = {28, 176, 414, 28};
constexpr Rect kFolderNote = {28, 146, 492, 24};
constexpr Rect kBrowse = {450, 176, 70, 28};
constexpr Rect kStartupCheck = {24, 292, 496, 28};
constexpr Rect kPortGroup = {12, 24, 516, 72};
constexpr Rect kFolderGroup = {12, 132, 516, 90};
constexpr Rect kStartupGroup = {12, 258, 516, 80};
constexpr Rect kStartupNote = {28, 266, 492, 24};
constexpr int kFontSize = 13;
// A face that has the Japanese glyphs; fontconfig picks the nearest one
// when it is not installed.
constexpr char kFace[] = "Noto Sans CJK JP";

// The port field takes digits only, as the user types them.
class DigitsInput : public Fl_Input {
 public:
  using Fl_Input::Fl_Input;
  int handle(int event) override {
    if (event == FL_KEYBOARD && (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == 0) {
      unsigned char c = static_cast<unsigned char>(Fl::event_text()[0]);
      if (c >= ' ' && c != 0x7f && (c < '0' || c > '9')) return 1;  // swallowed
    }
    return Fl_Input::handle(event);
  }
};

template <typename Widget>
Widget* Make(const Rect& r, const std::string& label) {
  auto* w = new Widget(r.x, r.y, r.w, r.h);  // the window owns and deletes it
  w->copy_label(label.c_str());
  return w;
}

Fl_Box* MakeGroupBox(const Rect& r, const std::string& label) {
  Fl_Box* box = Make<Fl_Box>(r, label);
  box->box(FL_ENGRAVED_FRAME);
  box->align(FL_ALIGN_TOP_LEFT);
  return box;
}

Fl_Box* MakeNote(const Rect& r, const std::string& label) {
  Fl_Box* box = Make<Fl_Box>(r, label);
  box->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  return box;
}

class SettingsWindow {
 public:
  SettingsWindow(const DialogCaptions& captions, const DialogFields& initial,
                 const std::string& browseFolder, const AcceptFields& accept)
      : captions_(captions), browseFolder_(browseFolder), accept_(accept) {
    window_ = std::make_unique<Fl_Double_Window>(kWindow.w, kWindow.h);
    window_->copy_label(captions.title.c_str());
    window_->set_modal();
    window_->callback(OnClose, this);  // the close box and Escape cancel

    // The frames come first so that they are drawn beneath the controls.
    MakeGroupBox(kPortGroup, captions.portGroup);
    MakeGroupBox(kFolderGroup, captions.folderGroup);
    MakeGroupBox(kStartupGroup, captions.startupGroup);

    Make<Fl_Return_Button>(kOk, captions.ok)->callback(OnOk, this);
    Make<Fl_Button>(kCancel, captions.cancel)->callback(OnClose, this);
    port_ = Make<DigitsInput>(kPortInput, "");
    port_->value(initial.portText.c_str());
    MakeNote(kPortNote, captions.portNote);
    folder_ = Make<Fl_Input>(kFolderInput, "");
    folder_->value(initial.folder.c_str());
    MakeNote(kFolderNote, captions.folderNote);
    Make<Fl_Button>(kBrowse, captions.browse)->callback(OnBrowse, this);
    startup_ = Make<Fl_Check_Button>(kStartupCheck, captions.startupCheck);
    startup_->value(initial.startAtLogon ? 1 : 0);
    MakeNote(kStartupNote, captions.startupNote);
    window_->end();
  }

  bool Run() {
    window_->show();
    while (window_->shown()) Fl::wait();
    return accepted_;
  }

 private:
  static void OnClose(Fl_Widget*, void* self) {
    static_cast<SettingsWindow*>(self)->window_->hide();
  }

  static void OnOk(Fl_Widget*, void* self) { static_cast<SettingsWindow*>(self)->Ok(); }

  static void OnBrowse(Fl_Widget*, void* self) { static_cast<SettingsWindow*>(self)->Browse(); }

  void Ok() {
    DialogFields fields{port_->value(), folder_->value(), startup_->value() != 0};
    AcceptResult result = accept_(fields);
    if (result.message.empty()) {
      accepted_ = true;
      window_->hide();
      return;
    }
    fl_alert("%s", result.message.c_str());
    if (!result.atPort) return;
    port_->take_focus();
    port_->position(0, port_->size());  // selected, ready to be typed over
  }

  // The chooser opens at the portal folder the field names, or at the
  // tool's folder for "exe", an empty field or a folder that is not there;
  // a cancelled chooser changes nothing.
  void Browse() {
    std::string current = folder_->value();
    bool usable = !current.empty() && !EqualsExe(current) && platform::IsDirectory(platform::ProgramFormOf(current));
    Fl_Native_File_Chooser chooser;
    chooser.type(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
    chooser.title(captions_.chooserTitle.c_str());
    chooser.directory(usable ? current.c_str() : browseFolder_.c_str());
    if (chooser.show() != 0 || chooser.filename() == nullptr) return;
    folder_->value(chooser.filename());
  }

  const DialogCaptions& captions_;
  std::string browseFolder_;
  const AcceptFields& accept_;
  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Input* port_ = nullptr;
  Fl_Input* folder_ = nullptr;
  Fl_Check_Button* startup_ = nullptr;
  bool accepted_ = false;
};

void SetUpToolkit(const DialogCaptions& captions) {
  Fl::set_font(FL_HELVETICA, kFace);
  FL_NORMAL_SIZE = kFontSize;
  fl_message_font(FL_HELVETICA, kFontSize);
  fl_message_title_default(captions.title.c_str());
  fl_close = "OK";  // the message box's one button
  Fl::scheme("gtk+");
}

}  // namespace

bool RunSettingsDialog(const DialogCaptions& captions, const DialogFields& initial,
                       const std::string& browseFolder, const AcceptFields& accept) {
  SetUpToolkit(captions);
  SettingsWindow window(captions, initial, browseFolder, accept);
  return window.Run();
}
