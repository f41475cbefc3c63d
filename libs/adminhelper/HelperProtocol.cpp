/*
 * Encodes and decodes the message bodies that the wizard and its privileged helper exchange; the
 * framing and the message name are added by the channel around them. Each writer first runs the
 * matching check or limit test, so a value that cannot travel throws before any byte reaches the
 * stream. Each reader reads variable-length Strings through readLimited with the same maximum, so
 * an oversized field throws while being read. Errors travel as a pair of short strings and are
 * rebuilt as HelperError. The only shared state is the constant message names.
 */
#include "libs/adminhelper/HelperProtocol.h"

#include <cstring>

#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace tqSetup {

// Only a non-empty type name is applied. The "%s" format passes a received name through unchanged,
// so a '%' inside it is not read as a directive.
HelperError::HelperError(const char* message, const char* typeName) : plat::Exception(message) {
  if (typeName && *typeName)
    setTypeName("%s", typeName);
}

namespace helperProtocol {

const char* const RunCmd = "RunCmd";
const char* const RunCmdCancel = "RunCmdCancel";
const char* const GetCapsFeatures = "GetCapsFeatures";
const char* const SvrSettings = "SvrSettings";
const char* const CopyApp = "CopyApp";
const char* const HaveCloudCredsSvr = "HaveCloudCredsSvr";
const char* const RunCmdOutput = "RunCmdOutput";
const char* const RunCmdResult = "RunCmdResult";
const char* const GetCapsFeaturesResult = "GetCapsFeaturesResult";
const char* const SvrSettingsResult = "SvrSettingsResult";
const char* const CopyAppResponse = "CopyAppResponse";

namespace {

// A String: U32 count and the bytes, exactly as held.
void writeBytesString(rdr::OutStream& out, const std::string& text) {
  // Example: "A.app" is written as 00 00 00 05 followed by its five bytes. The count is the byte
  // size, so embedded NULs travel as well.
  out.writeU32(uint32_t(text.size()));
  out.writeBytes(text.data(), int(text.size()));
}

// A String whose count exceeds maxLen throws "String exceeds maximum length" from readString.
// Example: maxLen 1024 and a count of 1025.
std::string readLimited(rdr::InStream& in, size_t maxLen) {
  plat::String text;
  in.readString(text, uint32_t(maxLen), true);
  return text.str();
}

// Example: a 1025-byte argument throws "RunCmd: argument longer than 1024 bytes".
void checkLength(const std::string& text, size_t maxLen, const char* what) {
  if (text.size() > maxLen)
    throw plat::Exception(0, "%s longer than %u bytes", what, unsigned(maxLen));
}

}  // namespace

// A null error writes two empty short strings, which is the success form. A short string has a
// one-byte length, so a message over 255 bytes arrives cut.
void writeError(rdr::OutStream& out, const plat::Exception* error) {
  out.writeShortString(error ? error->str() : "");
  out.writeShortString(error ? error->typeName() : "");
}

// The message is read first and then the type name, matching the order writeError uses.
HelperError readError(rdr::InStream& in) {
  plat::String message, typeName;
  in.readShortString(message, true);
  in.readShortString(typeName, true);
  return HelperError(message.str(), typeName.str());
}

// The checks run in this order: empty list, count over 255, then each argument's length. The first
// failure throws.
void checkRunCmd(const std::vector<std::string>& args) {
  if (args.empty())
    throw plat::Exception("RunCmd: no program given");
  if (args.size() > MaxRunCmdArgs)
    throw plat::Exception(0, "RunCmd: %u arguments, at most %u allowed", unsigned(args.size()),
                          unsigned(MaxRunCmdArgs));
  for (const std::string& arg : args)
    checkLength(arg, MaxRunCmdArgLength, "RunCmd: argument");
}

void writeRunCmd(rdr::OutStream& out, const std::vector<std::string>& args) {
  checkRunCmd(args);
  // The U8 cast cannot wrap, because checkRunCmd has already capped the count at 255.
  out.writeU8(uint8_t(args.size()));
  for (const std::string& arg : args)
    writeBytesString(out, arg);
}

std::vector<std::string> readRunCmd(rdr::InStream& in) {
  // The one-byte count allows at most 255 arguments. A count of 0 yields an empty list, since
  // nothing here rejects it.
  unsigned n = in.readU8();
  std::vector<std::string> args;
  for (unsigned i = 0; i < n; i++)
    args.push_back(readLimited(in, MaxRunCmdArgLength));
  return args;
}

// Capping the pairs at 65535 keeps the count inside the U16 that writeSvrSettings sends.
void checkSvrSettings(const std::map<std::string, std::string>& settings) {
  if (settings.size() > MaxSettingPairs)
    throw plat::Exception(0, "SvrSettings: %u settings, at most %u allowed",
                          unsigned(settings.size()), unsigned(MaxSettingPairs));
  for (const auto& setting : settings) {
    checkLength(setting.first, MaxSettingLength, "SvrSettings: name");
    checkLength(setting.second, MaxSettingLength, "SvrSettings: value");
  }
}

void writeSvrSettings(rdr::OutStream& out, const std::map<std::string, std::string>& settings) {
  checkSvrSettings(settings);
  out.writeU16(uint16_t(settings.size()));
  // The map holds its names in ascending byte order.
  for (const auto& setting : settings) {
    writeBytesString(out, setting.first);
    writeBytesString(out, setting.second);
  }
}

std::map<std::string, std::string> readSvrSettings(rdr::InStream& in) {
  // The wire order of names is not relied on: the map sorts whatever arrives.
  unsigned n = in.readU16();
  std::map<std::string, std::string> settings;
  for (unsigned i = 0; i < n; i++) {
    std::string name = readLimited(in, MaxSettingLength);
    // If a name repeats on the wire, the later value overwrites the earlier one, so the map can
    // hold fewer pairs than the count.
    settings[name] = readLimited(in, MaxSettingLength);
  }
  return settings;
}

void checkCopyApp(const std::string& sourceDir, const std::string& appName) {
  checkLength(sourceDir, MaxCopyAppLength, "CopyApp: source directory");
  checkLength(appName, MaxCopyAppLength, "CopyApp: application name");
}

void writeCopyApp(rdr::OutStream& out, const std::string& sourceDir, const std::string& appName) {
  // Both lengths are checked before writing, so a refused request leaves the stream untouched.
  checkCopyApp(sourceDir, appName);
  writeBytesString(out, sourceDir);
  writeBytesString(out, appName);
}

void readCopyApp(rdr::InStream& in, std::string& sourceDir, std::string& appName) {
  sourceDir = readLimited(in, MaxCopyAppLength);
  appName = readLimited(in, MaxCopyAppLength);
}

void writeHaveCloudCredsSvr(rdr::OutStream& out, bool have) {
  out.writeU8(have ? 1 : 0);
}

bool readHaveCloudCredsSvr(rdr::InStream& in) {
  // Any nonzero byte counts as true, not only 1.
  return in.readU8() != 0;
}

void writeRunCmdOutput(rdr::OutStream& out, const void* data, size_t length) {
  // An empty chunk is refused as well as an oversized one, so every chunk carries 1 to 4096 bytes.
  // That also keeps the U16 cast below exact.
  if (length == 0 || length > MaxOutputChunk)
    throw plat::Exception(0, "RunCmdOutput: chunk of %u bytes, 1 to %u allowed", unsigned(length),
                          unsigned(MaxOutputChunk));
  out.writeU16(uint16_t(length));
  out.writeBytes(data, int(length));
}

std::string readRunCmdOutput(rdr::InStream& in) {
  unsigned n = in.readU16();
  // The reader applies the same range. Example: a count of 0x1001 (4097) throws before any byte of
  // the chunk is read.
  if (n == 0 || n > MaxOutputChunk)
    throw plat::Exception(0, "RunCmdOutput: chunk of %u bytes, 1 to %u allowed", n,
                          unsigned(MaxOutputChunk));
  std::string buffer(n, '\0');
  // The result is built from the pointer that readBytes returns, with buffer supplying room for
  // the n bytes.
  const uint8_t* bytes = in.readBytes(&buffer[0], int(n));
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

void writeRunCmdResult(rdr::OutStream& out, int32_t status) {
  // The leading 1 marks a command that started. The status follows as a two's-complement U32, so
  // -9 travels as ff ff ff f7.
  out.writeU8(1);
  out.writeU32(uint32_t(status));
}

void writeRunCmdFailed(rdr::OutStream& out, const plat::Exception& error) {
  out.writeU8(0);
  writeError(out, &error);
}

CmdResult readRunCmdResult(rdr::InStream& in) {
  CmdResult result;
  // Only one of status or error is read; the other field keeps its default (status 0, or an empty
  // HelperError).
  result.started = in.readU8() != 0;
  if (result.started)
    result.status = int32_t(in.readU32());
  else
    result.error = readError(in);
  return result;
}

void writeGetCapsFeaturesResult(rdr::OutStream& out, const plat::Exception* error,
                                const std::set<std::string>& features) {
  // The count must fit the U16, so more than 65535 features throws before the error pair is
  // written.
  if (features.size() > 0xffff)
    throw plat::Exception("GetCapsFeaturesResult: too many features");
  writeError(out, error);
  out.writeU16(uint16_t(features.size()));
  for (const std::string& feature : features)
    out.writeShortString(feature.c_str());
}

// The error pair comes first on the wire, so it is read before the features. The set is cleared so
// that names from an earlier call do not remain.
HelperError readGetCapsFeaturesResult(rdr::InStream& in, std::set<std::string>& features) {
  HelperError error = readError(in);
  unsigned n = in.readU16();
  features.clear();
  for (unsigned i = 0; i < n; i++) {
    plat::String feature;
    in.readShortString(feature, true);
    features.insert(feature.str());
  }
  return error;
}

void writeSvrSettingsResult(rdr::OutStream& out, const plat::Exception* error) {
  writeError(out, error);
}

HelperError readSvrSettingsResult(rdr::InStream& in) {
  return readError(in);
}

// An empty string is the success reply. The reader refuses anything over 1024 bytes.
void writeCopyAppResponse(rdr::OutStream& out, const std::string& error) {
  writeBytesString(out, error);
}

std::string readCopyAppResponse(rdr::InStream& in) {
  return readLimited(in, MaxCopyAppResponseLength);
}

}  // namespace helperProtocol
}  // namespace tqSetup
