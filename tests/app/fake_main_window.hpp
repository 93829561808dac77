#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.hpp"
#include "app/oversize_clamp.hpp"
#include "call_log.hpp"

namespace vorlenta::test {

// A window that keeps outer bounds and client area consistent through its frame, applies the
// form's minimum outer height, and fills the work area when maximised. Setting the state back to
// normal leaves the bounds alone, so only the controller's own restoring brings a placement back.
class FakeMainWindow : public MainWindow {
public:
    static constexpr WindowFrame SizeableFrame{16, 39};
    static constexpr int MinimumHeight = 240;

    explicit FakeMainWindow(CallLog& log) : log_(log) {}

    void SetCaption(const std::string& text) override {
        log_.Add("window.SetCaption " + text);
        caption = text;
    }
    ClientSize GetClientSize() const override {
        const WindowFrame frame = Frame();
        return {bounds.width - frame.width, bounds.height - frame.height};
    }
    void SetClientSize(ClientSize size) override {
        log_.Add("window.SetClientSize " + std::to_string(size.width) + "x" +
                 std::to_string(size.height));
        const WindowFrame frame = Frame();
        bounds.width = size.width + frame.width;
        bounds.height = std::max(MinimumHeight, size.height + frame.height);
    }

    WindowBounds Bounds() const override { return bounds; }
    void SetTop(int top) override { Set("SetTop", bounds.top, top); }
    void SetLeft(int left) override { Set("SetLeft", bounds.left, left); }
    void SetHeight(int height) override {
        Set("SetHeight", bounds.height, height);
        bounds.height = std::max(MinimumHeight, height);
    }
    void SetWidth(int width) override { Set("SetWidth", bounds.width, width); }

    void SetWindowState(WindowState newState) override {
        log_.Add(newState == WindowState::Maximized ? "window.SetWindowState Maximized"
                                                    : "window.SetWindowState Normal");
        state = newState;
        if (newState == WindowState::Maximized) {
            bounds = {workArea.top, workArea.left, workArea.height, workArea.width};
        }
    }
    void SetBorderStyle(BorderStyle style) override {
        log_.Add(style == BorderStyle::None ? "window.SetBorderStyle None"
                                            : "window.SetBorderStyle Sizeable");
        border = style;
    }
    void EnableDoubleBuffering() override { log_.Add("window.EnableDoubleBuffering"); }

    int BarHeight() const override { return barHeight; }
    void SetBarHeight(int height) override { Set("SetBarHeight", barHeight, height); }
    void EnableBarDoubleBuffering() override { log_.Add("window.EnableBarDoubleBuffering"); }
    int ButtonGroupTop() const override { return buttonGroupTop; }
    void SetButtonGroupTop(int top) override { Set("SetButtonGroupTop", buttonGroupTop, top); }

    void SetButtonEnabled(BarButton button, bool enabled) override {
        log_.Add("window.SetButtonEnabled " + Name(button) + (enabled ? " true" : " false"));
        buttonEnabled[button] = enabled;
    }
    bool IsButtonEnabled(BarButton button) const override { return buttonEnabled.at(button); }

    bool IsShowing() const override { return showing; }
    ScreenRect WorkArea() const override { return workArea; }

    void InstallMessageHook() override { log_.Add("window.InstallMessageHook"); }
    void Terminate(int status) override {
        log_.Add("window.Terminate " + std::to_string(status));
        exitStatus = status;
    }
    void ShowError(const std::string& message) override {
        log_.Add("window.ShowError");
        errors.push_back(message);
    }
    void Close() override { log_.Add("window.Close"); }
    void ReportRefusedExec(const std::string& program) override {
        log_.Add("window.ReportRefusedExec " + program);
    }

    // The form resource's design: left 249, top 124, client area 640 x 515.
    WindowBounds bounds{124, 249, 515 + SizeableFrame.height, 640 + SizeableFrame.width};
    WindowState state = WindowState::Normal;
    BorderStyle border = BorderStyle::Sizeable;
    int barHeight = 35;
    int buttonGroupTop = 0;
    std::map<BarButton, bool> buttonEnabled{
        {BarButton::Play, true}, {BarButton::Stop, true}, {BarButton::FullSize, true}};
    std::string caption = "Vorlenta";
    bool showing = false;
    ScreenRect workArea{0, 0, 1920, 1040};
    std::optional<int> exitStatus;
    std::vector<std::string> errors;

private:
    WindowFrame Frame() const {
        return border == BorderStyle::Sizeable ? SizeableFrame : WindowFrame{};
    }
    void Set(const char* what, int& field, int value) {
        log_.Add(std::string("window.") + what + " " + std::to_string(value));
        field = value;
    }
    static std::string Name(BarButton button) {
        switch (button) {
            case BarButton::Play:
                return "Play";
            case BarButton::Stop:
                return "Stop";
            case BarButton::FullSize:
                return "FullSize";
        }
        return "?";
    }

    CallLog& log_;
};

}  // namespace vorlenta::test
