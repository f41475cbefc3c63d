/*
 * Loads the hosted-service configuration package at start-up. It takes the first "CloudConfig.pkg"
 * found in the data directories if that file exists and has a size from 1 byte up to
 * MaxCloudConfigSize. Otherwise it falls back to the application resource of the same name, and
 * throws if neither is usable.
 */
#include "libs/hostedremoteaccess/LoadCloudConfig.h"

#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Resource.h"

namespace hostedremoteaccess {

namespace {

const char* const fileName = "CloudConfig.pkg";

// Throws when no file is found or its size is out of range. loadCloudConfig catches these throws
// and falls back to the resource.
plat::MBuf<unsigned char> readFromDataDirs(plat::LogSrc& log) {
  plat::String path = plat::findFileInDirs(os::getDataDirs(), fileName);
  if (path.isNull()) throw plat::ExceptionFmt("%s file not found", fileName);
  log.info("Using %s", path.str());
  plat::FilePtr file(path.str(), 0);
  int64_t size = plat::fileSize(file.get());
  if (size <= 0 || size > MaxCloudConfigSize)
    throw plat::ExceptionFmt("%s has bad size", path.str());
  plat::MBuf<unsigned char> data;
  data.assign(nullptr, 0, int(size));
  size_t got = 0;
  while (got < size_t(size)) got += plat::fileRead(file.get(), data.data() + got, size_t(size) - got);
  return data;
}

}  // namespace

std::unique_ptr<hosted::HostedConfig> loadCloudConfig(plat::LogSrc& log,
                                                      os::PersistentStore* store) {
  // Secure in case the package carries a client key.
  plat::MBuf<unsigned char> data(true);
  try {
    data = readFromDataDirs(log);
  } catch (const plat::Exception& e) {
    log.debug("%s", e.str());
    data.clear();
  }
  if (data.length() == 0) {
    log.info("Getting %s from built-in resource", fileName);
    plat::ResourceData resource = {nullptr, 0};
    try {
      resource = plat::getResource(fileName);
    } catch (const plat::Exception& e) {
      log.debug("%s", e.str());
    }
    // A failed lookup leaves the resource as {nullptr, 0}, so it ends up here and throws "not
    // available".
    if (!resource.data || resource.size == 0)
      throw plat::ExceptionFmt("%s not available", fileName);
    data.assign(resource.data, int(resource.size));
  }
  std::unique_ptr<hosted::HostedConfig> config(
      new hosted::HostedConfig(nullptr, data, store, nullptr, nullptr, nullptr));
  // The operation identifier is logged on each load.
  log.info("Using business identifier %s", config->operationId());
  return config;
}

}  // namespace hostedremoteaccess
