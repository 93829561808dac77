// The stand-in runtime's browser process (msedgewebview2.exe in its version folder): it keeps a
// file of the user-data folder open, as a browser keeps its profile, until its runtime lets it go
// (its standard input closes), and then takes half a second to end, so that a player that does
// not wait for it cannot delete that folder.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    std::wstring line = commandLine;
    const std::wstring option = L"--user-data-dir=\"";
    const std::size_t start = line.find(option);
    if (start == std::wstring::npos) return 2;
    const std::size_t from = start + option.size();
    const std::wstring folder = line.substr(from, line.find(L'"', from) - from);
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring profile = folder + L"\\EBWebView";
    CreateDirectoryW(profile.c_str(), nullptr);
    const HANDLE state =
        CreateFileW((profile + L"\\Local State").c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    char byte;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
    }
    Sleep(500);
    if (state != INVALID_HANDLE_VALUE) CloseHandle(state);
    return 0;
}
