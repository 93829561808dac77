#pragma once

namespace vorlenta {

// The application object's part in ending the program: the status asked for, and whether there
// is a running loop to end. Before the loop runs there is none, and the program returns the
// status itself; a request to end left waiting for the loop would also close any message box
// shown afterwards at once.
class ExitRequest {
public:
    // Records the status; true when a running loop must be told to end.
    bool Request(int status) {
        status_ = status;
        requested_ = true;
        return loopRunning_;
    }

    // Runs the message loop, unless the end was asked for before it.
    template <class Loop>
    void RunLoop(Loop&& loop) {
        if (requested_) {
            return;
        }
        loopRunning_ = true;
        loop();
        loopRunning_ = false;
    }

    int Status() const { return status_; }

private:
    int status_ = 0;
    bool requested_ = false;
    bool loopRunning_ = false;
};

}  // namespace vorlenta
