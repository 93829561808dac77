#pragma once

namespace vorlenta {

// Called once by each stub's entry: the reference keeps the stub's marker in the program however
// the linker prunes unreferenced data.
void KeepPlayerStubMarker();

}  // namespace vorlenta
