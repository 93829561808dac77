#pragma once

// Makes chosen system calls of this process fail, the way a full disk, a failing one or a
// process out of descriptors would make them fail. For a child process of a test: it cannot be
// undone.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>
#include <vector>

namespace vorlenta::test {

struct FailingCall {
    long call;    // SYS_write, say
    int error;    // what it fails with
    int fd = -1;  // only on this descriptor (its first argument); any, when negative
};

// False when the system refuses the filter.
inline bool FailSystemCalls(const std::vector<FailingCall>& failing) {
    std::vector<sock_filter> program;
    for (const FailingCall& rule : failing) {
        const bool onOneDescriptor = rule.fd >= 0;
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        // Past the rest of this rule when the call is another.
        const __u8 otherCall = onOneDescriptor ? 3 : 1;
        program.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(rule.call), 0, otherCall));
        if (onOneDescriptor) {
            program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)));
            program.push_back(
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(rule.fd), 0, 1));
        }
        program.push_back(
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<__u32>(rule.error)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace vorlenta::test
