// Compile-only: names each service of the event-loop, process, random and
// hash layers that the utility component and the layers above it use, so
// that a renamed or missing one fails the build here. Nothing is run.
#include <gtest/gtest.h>

#include <type_traits>

#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/IoPtr.h"
#include "tqcore/base/io/LogDestIpc.h"
#include "tqcore/base/io/LogSrcViaIpc.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/DirEnum.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/os/LaunchWithPipe.h"
#include "tqcore/base/os/LaunchedProcessPipe.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/NamedPipeListener.h"
#include "tqcore/base/os/NotificationRegister.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/os/ProcessMonitor.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/os/SignalHandler.h"
#include "tqcore/base/os/SysInfo.h"
#include "tqcore/base/os/Url.h"
#include "tqcore/base/os/Users.h"

namespace {

// Each entry must name something that exists; taking its address or size
// is enough, and the table is only ever compiled.
template <typename... T>
constexpr int count(T...) {
  return int(sizeof...(T));
}

[[maybe_unused]] constexpr size_t kTypes[] = {
    sizeof(io::EndpointUri),           sizeof(io::FdSelectManager),
    sizeof(io::IoPtr),                 sizeof(io::IoHandler),
    sizeof(io::IoAcceptor),            sizeof(io::MsgIpc::Callback),
    sizeof(io::MsgIpc::Reader),        sizeof(os::AppLoop),
    sizeof(os::AppLoopImpl),           sizeof(os::AutoreleasePool),
    sizeof(os::DirEnum),               sizeof(os::LaunchProcess::Config),
    sizeof(os::LaunchedProcessPipe::Args), sizeof(os::NamedPipeListener),
    sizeof(os::NotificationCallback),  sizeof(os::NotificationRegister),
    sizeof(os::ProcessMonitor),        sizeof(os::ProcessMonitor::Callback),
    sizeof(os::SignalHandlerApp),      sizeof(os::UnixIo),
    sizeof(os::UrlSchemeHandlerGuard), sizeof(os::Uid),
    sizeof(os::LaunchWithPipeCallback), sizeof(plat::LogDestIpc),
    sizeof(plat::LogSrcViaIpc),        sizeof(crypto::RandomStream),
};

[[maybe_unused]] void namesEveryOperation() {
  [[maybe_unused]] constexpr int n = count(
      // Connections, messages and the select loop.
      &io::EndpointUri::parse, &io::parseUriQuery, &io::Io::setHandler, &io::Io::shutdown,
      &io::Io::setTimeout, &io::IoHandler::ioReadable, &io::IoHandler::ioWritable,
      &io::IoHandler::ioShutdown, &io::IoAcceptor::accept,
      static_cast<void (io::MsgIpc::*)(const char*, io::MsgIpc::Reader*)>(&io::MsgIpc::addReader),
      static_cast<void (io::MsgIpc::*)(io::MsgIpc::Reader*)>(&io::MsgIpc::removeReader),
      &io::MsgIpc::writeMsg, &io::MsgIpc::close, &io::MsgIpc::accept,
      &io::MsgIpc::Callback::closed, &io::MsgIpc::Callback::isMsgAllowed,
      &io::MsgIpc::Reader::handleMessage, &io::MsgIpc::Reader::forgetMsgIpc,
      &plat::LogDestIpc::instance, &plat::LogDestIpc::setIpc, &plat::LogSrcViaIpc::setIpc,
      // Application identity and loop.
      &os::AppInfo::set, &os::AppInfo::setApp, &os::AppInfo::setGroup, &os::AppInfo::getApp,
      &os::AppInfo::getCompany, &os::AppInfo::getPathComp, &os::AppInfo::getDisplayName,
      &os::AppInfo::getDisplayNameWithMark, &os::AppLoop::run, &os::AppLoop::quit,
      &os::AppLoopImpl::run, &os::AppLoopImpl::quit,
      // Files, programs, users and the system.
      &os::findInPath, &os::getDataDirs, &os::getNamedPipePath, &os::getOsVersionString,
      &os::getOsDetail, &os::getProgramDir, &os::getProgramPath, &os::getTempDir,
      &os::getUserInfo, &os::getGroupInfo, &os::isUserInGroup,
      &os::PersistentStoreFile::getStoreDir, &os::openUrl, &os::nsStringFromUtf8,
      &os::utf8FromNsString,
      // Processes, pipes and signals.
      &os::LaunchedProcessPipe::connectToParent, &os::LaunchProcess::startWithPipeIo,
      &os::LaunchProcess::startWithOutput, &os::LaunchProcess::wait, &os::LaunchProcess::detach,
      &os::launchProcessDetached, &os::LaunchWithPipe::start,
      &os::LaunchWithPipeCallback::launched, &os::namedPipeCredCheck,
      &os::NotificationCallback::notify, &os::NotificationRegister::add,
      &os::ProcessMonitor::kill, &os::ProcessMonitor::Callback::processExited,
      &os::addPidToReap, &os::SignalHandler::instance, &os::SignalHandler::setCallback,
      &os::SignalHandler::Callback::handleSignal,
      // Hashes.
      &crypto::shaDigest);
}

TEST(tqutil_Services, EveryServiceTheUtilitiesBuildOnIsThere) {
  SUCCEED();  // the check is that this file compiles and links
}

}  // namespace
