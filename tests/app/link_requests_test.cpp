/*
 * Drives link requests into the fake window and checks what the user was asked, what was opened
 * and which errors were shown. An address that is not refused goes to AskToOpenLink and, on a yes,
 * to OpenLink, and the fake records the steps it reaches. Some tests disturb a request midway, by
 * asking again, closing the window or throwing, and check what becomes of it and of later
 * requests.
 */
#include "app/link_requests.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/main_form.hpp"
#include "fake_main_window.hpp"
#include "fake_platform.hpp"
#include "fake_playback_control.hpp"

namespace vorlenta::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Throws before the base class records the address, so openedLinks lists only openings that
// succeeded.
class OpeningWindow : public FakeMainWindow {
public:
    void OpenLink(const std::string& address) override {
        if (openFailure) throw std::runtime_error(*openFailure);
        FakeMainWindow::OpenLink(address);
    }
    std::optional<std::string> openFailure;
};

// The links reach the controller as the front ends report them: through the form's events.
class LinkRequestsTest : public testing::Test {
protected:
    OpeningWindow window;
    FakePlaybackControl control;
    FakePlatform platform{"Holiday", "temp/"};
    // Declared after the three objects it is built from, because members are constructed in order
    // of declaration.
    TMainForm form{window, control, platform};
    FormEvents events = form.Events();
};

TEST_F(LinkRequestsTest, OpenHandsTheAddressAskedAboutToTheSystem) {
    window.linkAnswer = true;
    events.linkRequested("https://example.org/");
    EXPECT_THAT(window.linkQuestions, ElementsAre("https://example.org/"));
    EXPECT_THAT(window.openedLinks, ElementsAre("https://example.org/"));
}

TEST_F(LinkRequestsTest, CancelOpensNothingAndTheNextRequestIsAskedAgain) {
    // linkAnswer is still false here, which stands for Cancel.
    events.linkRequested("mailto:someone@example.org");
    EXPECT_THAT(window.openedLinks, IsEmpty());

    window.linkAnswer = true;
    events.linkRequested("https://example.org/");
    EXPECT_THAT(window.linkQuestions,
                ElementsAre("mailto:someone@example.org", "https://example.org/"));
    EXPECT_THAT(window.openedLinks, ElementsAre("https://example.org/"));
}

TEST_F(LinkRequestsTest, RefusedAddressesAskNothingAndOpenNothing) {
    window.linkAnswer = true;
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "vorlenta://player/x",
                                "https://vorlenta.invalid/x", "/usr/bin/xterm", "scores.html"}) {
        events.linkRequested(address);
    }
    EXPECT_THAT(window.linkQuestions, IsEmpty());
    EXPECT_THAT(window.openedLinks, IsEmpty());
}

TEST_F(LinkRequestsTest, RequestsWhileTheQuestionIsOpenAreDropped) {
    window.linkAnswer = true;
    // Runs inside AskToOpenLink, after the first address is recorded. A nested request that did
    // ask would add a second question and run this hook again.
    window.whileAsking = [this] {
        events.linkRequested("https://example.org/again");
        events.linkRequested("https://evil.example/");
    };
    events.linkRequested("https://example.org/");
    EXPECT_THAT(window.linkQuestions, ElementsAre("https://example.org/"));
    EXPECT_THAT(window.openedLinks, ElementsAre("https://example.org/"));
}

TEST_F(LinkRequestsTest, ClosingTheWindowWhileAskingOpensNothingAndAsksNothingMore) {
    window.linkAnswer = true;
    // The window goes away before the question returns, so the yes arrives too late to open
    // anything.
    window.whileAsking = [this] { events.destroyed(); };
    events.linkRequested("https://example.org/");
    events.linkRequested("https://example.org/later");
    EXPECT_THAT(window.linkQuestions, ElementsAre("https://example.org/"));
    EXPECT_THAT(window.openedLinks, IsEmpty());
}

TEST_F(LinkRequestsTest, ASystemThatCannotOpenItIsShownOnceAndTheNextLinkIsAskedAgain) {
    window.linkAnswer = true;
    window.openFailure = "cannot open https://example.org/: no browser is set";
    events.linkRequested("https://example.org/");
    EXPECT_THAT(window.errors, ElementsAre("cannot open https://example.org/: no browser is set"));

    // The same address has to be asked about anew: the earlier yes does not carry over.
    window.openFailure.reset();
    events.linkRequested("https://example.org/");
    EXPECT_THAT(window.linkQuestions, ElementsAre("https://example.org/", "https://example.org/"));
    EXPECT_THAT(window.openedLinks, ElementsAre("https://example.org/"));
}

// Uses LinkRequests directly, so the exception reaches the test. The first question is already
// recorded when the size is compared, so 1 throws; the second makes it 2 and gets a yes, which
// needs the failed call not to leave a question counted as open.
TEST(LinkRequestsAskingFailsTest, AQuestionThatCannotBeShownLeavesTheNextOneFree) {
    class FailingWindow : public FakeMainWindow {
    public:
        bool AskToOpenLink(const std::string& address) override {
            FakeMainWindow::AskToOpenLink(address);
            if (linkQuestions.size() == 1) throw std::runtime_error("no dialog");
            return true;
        }
    } window;
    LinkRequests links(window);
    EXPECT_THROW(links.Request("https://example.org/"), std::runtime_error);
    links.Request("https://example.org/");
    EXPECT_THAT(window.openedLinks, ElementsAre("https://example.org/"));
}

}  // namespace
}  // namespace vorlenta::test
