#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.hpp"

namespace vorlenta::test {

// A window that keeps its outer bounds and client area consistent through its frame, applies the
// form's minimum outer height, and fills the work area in full screen. It holds what a user would
// see of it: where it is, its bar, which buttons can be pressed, its caption and its messages.
class FakeMainWindow : public MainWindow {
public:
    static constexpr WindowFrame SizeableFrame{16, 39};
    static constexpr int MinimumHeight = 240;

    void LayOutControlBar() override { bar = {35, 3}; }
    WindowFrame Frame() const override { return fullScreen ? WindowFrame{} : SizeableFrame; }
    ScreenRect WorkArea() const override { return workArea; }
    void FitClientArea(ClientSize size) override {
        const WindowFrame frame = Frame();
        bounds.width = size.width + frame.width;
        bounds.height = std::max(MinimumHeight, size.height + frame.height);
    }
    void SetCaption(const std::string& text) override { caption = text; }
    void ShowPlaybackState(PlaybackState state) override {
        const bool playing = state == PlaybackState::Playing;
        buttonEnabled = {{BarButton::Play, !playing},
                         {BarButton::Stop, playing},
                         {BarButton::FullSize, playing}};
    }
    bool IsShowing() const override { return showing; }

    WindowBounds Bounds() const override { return bounds; }
    BarLayout Bar() const override { return bar; }
    void EnterFullScreen() override {
        fullScreen = true;
        bounds = {workArea.top, workArea.left, workArea.height, workArea.width};
        bar.height = 0;
    }
    void Restore(const WindowBounds& placement, const BarLayout& restoredBar) override {
        fullScreen = false;
        bounds = placement;
        bounds.height = std::max(MinimumHeight, placement.height);
        bar = restoredBar;
    }

    void InstallMessageHook() override { hookInstalled = true; }
    void Terminate(int status) override { exitStatus = status; }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void Close() override { ++closeRequests; }
    void ReportRefusedExec(const std::string& program) override {
        refusedPrograms.push_back(program);
    }
    // Answers with `linkAnswer`, after `whileAsking` (the movie asking again, say) has run.
    bool AskToOpenLink(const std::string& address) override {
        linkQuestions.push_back(address);
        if (whileAsking) whileAsking();
        return linkAnswer;
    }
    void OpenLink(const std::string& address) override { openedLinks.push_back(address); }

    ClientSize ClientArea() const {
        const WindowFrame frame = Frame();
        return {bounds.width - frame.width, bounds.height - frame.height};
    }

    // The form resource's design: left 249, top 124, client area 640 x 515.
    WindowBounds bounds{124, 249, 515 + SizeableFrame.height, 640 + SizeableFrame.width};
    bool fullScreen = false;
    BarLayout bar{35, 0};
    std::map<BarButton, bool> buttonEnabled{
        {BarButton::Play, true}, {BarButton::Stop, true}, {BarButton::FullSize, true}};
    std::string caption = "Vorlenta";
    bool showing = false;
    bool hookInstalled = false;
    ScreenRect workArea{0, 0, 1920, 1040};
    std::optional<int> exitStatus;
    std::vector<std::string> errors;
    int closeRequests = 0;
    std::vector<std::string> refusedPrograms;
    std::vector<std::string> linkQuestions;
    std::function<void()> whileAsking;
    bool linkAnswer = false;
    std::vector<std::string> openedLinks;
};

}  // namespace vorlenta::test
