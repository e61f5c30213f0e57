// The settings dialog as a Win32 dialog from the resource script; the
// folder chooser is the shell's own.
#include "config/settings_dialog.h"

#include <windows.h>
#include <shobjidl.h>

#include "config/windows/settings_dialog_ids.h"
#include "config/windows/text.h"

namespace {

// Everything the dialog procedure needs, held by reference. The object lives on
// RunSettingsDialog's stack for the whole modal DialogBoxParamW call, so the references outlast
// every message.
struct DialogState {
  const DialogCaptions& captions;
  const DialogFields& initial;
  const std::string& browseFolder;
  const AcceptFields& accept;
};

std::wstring ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  int length = GetWindowTextLengthW(item);
  // One extra place for the terminator that GetWindowTextW writes. The result is then cut to the
  // characters actually copied, or to empty when the call fails.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int n = GetWindowTextW(item, text.data(), length + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

void SetItem(HWND dialog, int id, const std::string& utf8) {
  SetDlgItemTextW(dialog, id, WideFromUtf8(utf8).c_str());
}

void Init(HWND dialog, const DialogState& state) {
  const DialogCaptions& c = state.captions;
  SetWindowTextW(dialog, WideFromUtf8(c.title).c_str());
  SetItem(dialog, IDOK, c.ok);
  SetItem(dialog, IDCANCEL, c.cancel);
  SetItem(dialog, IDC_PORT_GROUP, c.portGroup);
  SetItem(dialog, IDC_PORT_NOTE, c.portNote);
  SetItem(dialog, IDC_FOLDER_GROUP, c.folderGroup);
  SetItem(dialog, IDC_FOLDER_NOTE, c.folderNote);
  SetItem(dialog, IDC_BROWSE, c.browse);
  SetItem(dialog, IDC_STARTUP_GROUP, c.startupGroup);
  SetItem(dialog, IDC_STARTUP_NOTE, c.startupNote);
  SetItem(dialog, IDC_STARTUP, c.startupCheck);
  // The field values go through WideFromProgram rather than the UTF-8 conversion used for the
  // captions, because DialogFields carries the program's own encoding and Ok reads the fields back
  // with ProgramFromWide.
  SetDlgItemTextW(dialog, IDC_PORT, WideFromProgram(state.initial.portText).c_str());
  SetDlgItemTextW(dialog, IDC_FOLDER, WideFromProgram(state.initial.folder).c_str());
  CheckDlgButton(dialog, IDC_STARTUP, state.initial.startAtLogon ? BST_CHECKED : BST_UNCHECKED);
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_QUINTABELLE));
  // Without the icon resource the dialog keeps the system's default icon.
  if (icon != nullptr) {
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
}

bool Ok(HWND dialog, const DialogState& state) {
  DialogFields fields{ProgramFromWide(ItemText(dialog, IDC_PORT)), ProgramFromWide(ItemText(dialog, IDC_FOLDER)),
                      IsDlgButtonChecked(dialog, IDC_STARTUP) == BST_CHECKED};
  AcceptResult result = state.accept(fields);
  // An empty message means the change was taken and the caller ends the dialog. Otherwise the
  // message is shown, and false keeps the dialog open with the user's text in place.
  if (result.message.empty()) return true;
  // WideFromMessage reads the message as UTF-8 first and as code page 932 only when that fails.
  MessageBoxW(dialog, WideFromMessage(result.message).c_str(), WideFromUtf8(state.captions.title).c_str(),
              MB_OK | MB_ICONEXCLAMATION);
  if (result.atPort) {
    HWND port = GetDlgItem(dialog, IDC_PORT);
    SetFocus(port);
    SendMessageW(port, EM_SETSEL, 0, -1);  // selected, ready to be typed over
  }
  return false;
}

// The folder the chooser opens at: the portal folder the field names, or
// the tool's folder for "exe", an empty field or a folder that is not
// there.
std::wstring BrowseStart(HWND dialog, const DialogState& state) {
  std::wstring field = ItemText(dialog, IDC_FOLDER);
  // The last argument TRUE ignores case, so "EXE" and "Exe" also send the chooser to the tool's
  // folder.
  bool exe = CompareStringOrdinal(field.c_str(), -1, L"exe", -1, TRUE) == CSTR_EQUAL;
  // A relative field is resolved against the current directory, both here and in GetFullPathNameW.
  DWORD attributes = field.empty() || exe ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(field.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // The shell takes only a full path.
    wchar_t full[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(field.c_str(), MAX_PATH * 4, full, nullptr);
    // A return of the buffer size or more is the size still needed, so a path too long for full
    // also falls back to browseFolder.
    if (n > 0 && n < MAX_PATH * 4) return std::wstring(full, n);
  }
  return WideFromUtf8(state.browseFolder);
}

void Browse(HWND dialog, const DialogState& state) {
  IFileOpenDialog* chooser = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&chooser))))
    return;
  FILEOPENDIALOGOPTIONS options = 0;
  chooser->GetOptions(&options);
  // Existing options are kept. FOS_FORCEFILESYSTEM limits the choice to items with a file system
  // path, which GetDisplayName with SIGDN_FILESYSPATH needs below.
  chooser->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
  chooser->SetTitle(WideFromUtf8(state.captions.chooserTitle).c_str());
  IShellItem* start = nullptr;
  std::wstring folder = BrowseStart(dialog, state);
  for (wchar_t& ch : folder)
    if (ch == L'/') ch = L'\\';
  // If the start folder cannot be parsed, the chooser opens at its own default.
  if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&start)))) {
    chooser->SetFolder(start);
    start->Release();
  }
  IShellItem* picked = nullptr;
  // Show fails when the user cancels, which leaves the field unchanged.
  if (SUCCEEDED(chooser->Show(dialog)) && SUCCEEDED(chooser->GetResult(&picked))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(picked->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      SetDlgItemTextW(dialog, IDC_FOLDER, path);
      CoTaskMemFree(path);
    }
    picked->Release();
  }
  chooser->Release();
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The lParam of WM_INITDIALOG is the DialogState passed to DialogBoxParamW. Messages that
    // arrive before it find DWLP_USER still zero and get FALSE below.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Init(dialog, *reinterpret_cast<const DialogState*>(lParam));
    return TRUE;
  }
  auto* state = reinterpret_cast<const DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message != WM_COMMAND || state == nullptr) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      // EndDialog runs only after accept took the fields; a refusal leaves the dialog running.
      if (Ok(dialog, *state)) EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:  // the button, Escape and the close box
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case IDC_BROWSE:
      Browse(dialog, *state);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool RunSettingsDialog(const DialogCaptions& captions, const DialogFields& initial,
                       const std::string& browseFolder, const AcceptFields& accept) {
  DialogState state{captions, initial, browseFolder, accept};
  // Double-clicked, the tool got a console window of its own: the dialog
  // does without it. One shared with a command prompt stays.
  DWORD processes[2];
  // GetConsoleProcessList counts the processes attached to the console; 1 means only this one.
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
  // The folder chooser is a COM object of the shell.
  bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SETTINGS), nullptr,
                                   DialogProc, reinterpret_cast<LPARAM>(&state));
  // Uninitialized only when the matching CoInitializeEx succeeded, which includes S_FALSE for a
  // thread already initialized.
  if (com) CoUninitialize();
  // DialogBoxParamW returns -1 on failure, which counts as cancelled here.
  return result == IDOK;
}
