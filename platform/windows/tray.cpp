#include "platform/tray.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/signals.h"
#include "platform/windows/tray_window.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {

using windows::kTrayCallback;
using windows::kTrayOpen;
using windows::kTrayStop;
using windows::kTrayWindowClass;

// The icon resource both programs carry (packaging/windows/quintabelle.rc).
constexpr int kIconResource = 134;
// How often adding is tried again while the desktop has no notification
// area (Explorer not running yet at logon).
constexpr UINT kRetryMs = 5000;
constexpr UINT_PTR kRetryTimer = 1;

std::wstring Wide(const std::string& sjis) {
  std::wstring wide;
  windows::WideFromCp932(sjis, wide);
  return wide;
}

}  // namespace

struct TrayIcon::State {
  std::wstring tooltip, url, openLabel, stopLabel;
  std::atomic<bool> stopRequested{false};
  HANDLE thread = nullptr;
  HANDLE ready = nullptr;
  HWND window = nullptr;  // set by the icon's thread before ready
  UINT taskbarCreated = 0;
  bool added = false;
  // A test hook: with QUINTABELLE_TRAY_LOG set, each change of the icon
  // and each menu choice is written there as a line.
  std::string logPath;

  void Log(const char* line) const {
    if (logPath.empty()) return;
    std::FILE* log = std::fopen(logPath.c_str(), "ab");
    if (log == nullptr) return;
    std::fprintf(log, "%s\n", line);
    std::fclose(log);
  }

  NOTIFYICONDATAW Data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    return data;
  }

  void Add() {
    if (added) return;
    NOTIFYICONDATAW data = Data();
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = kTrayCallback;
    data.hIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (data.hIcon == nullptr) data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    lstrcpynW(data.szTip, tooltip.c_str(), ARRAYSIZE(data.szTip));
    added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    if (added) {
      KillTimer(window, kRetryTimer);
      Log("added");
    } else {
      SetTimer(window, kRetryTimer, kRetryMs, nullptr);
    }
  }

  void Remove() {
    KillTimer(window, kRetryTimer);
    if (!added) return;
    NOTIFYICONDATAW data = Data();
    Shell_NotifyIconW(NIM_DELETE, &data);
    added = false;
    Log("removed");
  }

  void Open() {
    Log("open");
    ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }

  void ShowMenu() {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    AppendMenuW(menu, MF_STRING, kTrayOpen, openLabel.c_str());
    AppendMenuW(menu, MF_STRING, kTrayStop, stopLabel.c_str());
    // What a double-click does.
    SetMenuDefaultItem(menu, kTrayOpen, FALSE);
    POINT at{};
    GetCursorPos(&at);
    // Without this the menu stays open when the user clicks elsewhere.
    SetForegroundWindow(window);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
    PostMessageW(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarCreated && taskbarCreated != 0) {
      // Explorer started (again): its notification area holds no icon.
      added = false;
      Add();
      return 0;
    }
    switch (message) {
      case kTrayCallback:
        if (LOWORD(lParam) == WM_LBUTTONDBLCLK) Open();
        if (LOWORD(lParam) == WM_RBUTTONUP || LOWORD(lParam) == WM_CONTEXTMENU) ShowMenu();
        return 0;
      case WM_COMMAND:
        if (LOWORD(wParam) == kTrayOpen) Open();
        if (LOWORD(wParam) == kTrayStop) {
          Log("stop");
          stopRequested = true;
        }
        return 0;
      case WM_TIMER:
        if (wParam == kRetryTimer) Add();
        return 0;
      case WM_QUERYENDSESSION:
        return TRUE;
      case WM_ENDSESSION:
        // Logoff or shutdown: the process ends soon after this returns.
        // The icon goes now, and the server finishes what it is sending.
        if (wParam) {
          Remove();
          RequestStop();
          Sleep(2000);
        }
        return 0;
      case WM_CLOSE:
        DestroyWindow(window);
        return 0;
      case WM_DESTROY:
        Remove();
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* state = static_cast<State*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      state->window = window;
    }
    auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return state->Handle(message, wParam, lParam);
  }

  // The icon's thread: a hidden top-level window (a message-only one
  // would not hear TaskbarCreated) and its message loop.
  static DWORD WINAPI Run(void* parameter) {
    auto* state = static_cast<State*>(parameter);
    // ShellExecute may use COM.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kTrayWindowClass;
    RegisterClassW(&windowClass);
    state->taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    HWND window = CreateWindowExW(0, kTrayWindowClass, state->tooltip.c_str(), WS_OVERLAPPED, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, state);
    SetEvent(state->ready);
    // No desktop to make a window on (Wine without a display): no icon.
    if (window != nullptr) {
      state->Add();
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
  }
};

TrayIcon::TrayIcon() : state_(std::make_unique<State>()) {}

TrayIcon::~TrayIcon() { Hide(); }

void TrayIcon::Show(const TrayTexts& texts) {
  if (state_->thread != nullptr) return;
  state_->tooltip = Wide(texts.tooltip);
  state_->url = Wide(texts.url);
  state_->openLabel = Wide(texts.openLabel);
  state_->stopLabel = Wide(texts.stopLabel);
  const char* log = std::getenv("QUINTABELLE_TRAY_LOG");
  state_->logPath = log != nullptr ? log : "";
  state_->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (state_->ready == nullptr) return;
  state_->thread = CreateThread(nullptr, 0, State::Run, state_.get(), 0, nullptr);
  // The window exists (or could not be made) before Hide may look for it.
  if (state_->thread != nullptr) WaitForSingleObject(state_->ready, INFINITE);
}

void TrayIcon::Hide() {
  if (state_ == nullptr || state_->thread == nullptr) return;
  if (state_->window != nullptr) PostMessageW(state_->window, WM_CLOSE, 0, 0);
  WaitForSingleObject(state_->thread, INFINITE);
  CloseHandle(state_->thread);
  CloseHandle(state_->ready);
  state_->thread = nullptr;
  state_->ready = nullptr;
  state_->window = nullptr;
}

bool TrayIcon::TakeStopRequest() { return state_->stopRequested.exchange(false); }

}  // namespace platform
