// Copying an application bundle into a folder with the system's copy tool:
// the viewer package copies the viewer from its mounted disk image into the
// applications folder, and the privileged helper does the same for it as
// root ("CopyApp"), with a name that came over its pipe.
#pragma once

namespace tqSetup {

// Copies the bundle appName of sourceDir into targetDir, replacing a bundle
// of that name there. appName must be one path component ending with
// ".app" and sourceDir an existing directory holding it as a directory;
// anything else throws plat::Exception before anything is touched.
//
// The copy is made with "<cp> -af -- <source> <staging>" into a new private
// folder beside the target, so that a failed copy never leaves a partial
// bundle: only after the tool succeeded is the old bundle renamed aside,
// the new one renamed in and the old one removed. A failure at any step
// leaves the old bundle where it was and removes the staged copy. Run as
// root, the copy is made owned by root and stripped of its set-user-ID and
// set-group-ID bits (links are not followed) before it is put in place.
//
// A failed tool throws plat::Exception "Copying app failed: exit code %d";
// file-system failures throw plat::SystemException naming the operation.
void copyApp(const char* sourceDir, const char* targetDir, const char* appName);

}  // namespace tqSetup
