/*
 * Looks for the stub relative to the running program, whose own path the link /proc/self/exe
 * gives, so the working directory and the way it was started do not matter.
 */
#include "target_stub.hpp"

namespace vorlenta::pack {
namespace {

class FoundStub : public TargetStub {
public:
    explicit FoundStub(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& Path() const override { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

std::unique_ptr<TargetStub> OpenTargetStub(StubTarget target) {
    const auto toolFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return std::make_unique<FoundStub>(FindStub(target, toolFolder));
}

}  // namespace vorlenta::pack
