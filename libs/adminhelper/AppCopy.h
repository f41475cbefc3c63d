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
// The copy is made into a new private folder beside the target, so that a
// failed copy never leaves a partial bundle: only after the copy succeeded
// is the old bundle renamed aside, the new one renamed in and the old one
// removed. A failure at any step leaves the old bundle where it was and
// removes the staged copy.
//
// An ordinary user's copy is made with "<cp> -af -- <source> <staging>".
// Run as root, on a bundle another user may be changing meanwhile, the
// process copies by itself: the bundle is opened once as a folder, never
// through a link, and every entry below it relative to its opened folder
// and without following a link. Links are copied as links; a bundle that
// is a link, or holds anything but folders, files with no other hard link
// and links, is refused. The copy is root's, without set-user-ID,
// set-group-ID and group or other write bits, with the source's times.
//
// A failed tool throws plat::Exception "Copying app failed: exit code %d";
// root's copy refuses with plat::Exception "Not an app bundle: ..." or
// "Not a plain file, folder or link: <name>"; file-system failures throw
// plat::SystemException naming the operation.
void copyApp(const char* sourceDir, const char* targetDir, const char* appName);

}  // namespace tqSetup
