// The messages between the wizard and its privileged helper, byte for byte,
// in one place for both ends. Each message is an io::MsgIpc message: its
// name, then a body whose integers are big-endian. A String is a U32 byte
// count and the bytes; an error pair is two short strings, the message and
// the exception's type name, both empty on success.
//
// Wizard to helper: "RunCmd", "RunCmdCancel", "GetCapsFeatures",
// "SvrSettings", "CopyApp". Helper to wizard: "HaveCloudCredsSvr",
// "RunCmdOutput", "RunCmdResult", "GetCapsFeaturesResult",
// "SvrSettingsResult", "CopyAppResponse".
//
// Writers check their limits before they write a byte and throw
// plat::Exception when a value cannot travel; readers throw on a body that
// breaks the limits (a longer String: "String exceeds maximum length").
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tqcore/base/plat/Exception.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace tqSetup {

// An error that came over the channel: its message and type name as sent.
class HelperError : public plat::Exception {
public:
  HelperError() = default;
  HelperError(const char* message, const char* typeName);
  // Empty message and type name: no error.
  bool isSuccess() const { return isSuccess(*this); }
  // The same rule for any error handed on as a result (a download's, a
  // token step's): one without message and type name means success.
  static bool isSuccess(const plat::Exception& error) {
    return error.str()[0] == 0 && error.typeName()[0] == 0;
  }
};

namespace helperProtocol {

extern const char* const RunCmd;
extern const char* const RunCmdCancel;
extern const char* const GetCapsFeatures;
extern const char* const SvrSettings;
extern const char* const CopyApp;
extern const char* const HaveCloudCredsSvr;
extern const char* const RunCmdOutput;
extern const char* const RunCmdResult;
extern const char* const GetCapsFeaturesResult;
extern const char* const SvrSettingsResult;
extern const char* const CopyAppResponse;

// The argument count travels in one byte.
const size_t MaxRunCmdArgs = 255;
const size_t MaxRunCmdArgLength = 1024;
const size_t MaxSettingLength = 8192;
const size_t MaxSettingPairs = 65535;
const size_t MaxCopyAppLength = 1024;
const size_t MaxOutputChunk = 4096;
const size_t MaxCopyAppResponseLength = 1024;

// The error pair. A message longer than 255 bytes is cut.
void writeError(rdr::OutStream& out, const plat::Exception* error);
HelperError readError(rdr::InStream& in);

// "RunCmd": U8 count; count Strings. check throws when args cannot travel:
// none, more than 255, or one longer than 1024 bytes.
void checkRunCmd(const std::vector<std::string>& args);
void writeRunCmd(rdr::OutStream& out, const std::vector<std::string>& args);
std::vector<std::string> readRunCmd(rdr::InStream& in);

// "SvrSettings": U16 count; the (name, value) Strings in ascending order of
// name. check throws for 65536 pairs or more, or a name or value longer
// than 8192 bytes.
void checkSvrSettings(const std::map<std::string, std::string>& settings);
void writeSvrSettings(rdr::OutStream& out, const std::map<std::string, std::string>& settings);
std::map<std::string, std::string> readSvrSettings(rdr::InStream& in);

// "CopyApp": the source directory and the bundle name, each at most 1024
// bytes.
void checkCopyApp(const std::string& sourceDir, const std::string& appName);
void writeCopyApp(rdr::OutStream& out, const std::string& sourceDir, const std::string& appName);
void readCopyApp(rdr::InStream& in, std::string& sourceDir, std::string& appName);

// "HaveCloudCredsSvr": U8, 1 or 0 (any nonzero byte reads as true).
void writeHaveCloudCredsSvr(rdr::OutStream& out, bool have);
bool readHaveCloudCredsSvr(rdr::InStream& in);

// "RunCmdOutput": U16 count (1 to 4096) and the bytes; a longer or empty
// chunk is refused on both ends.
void writeRunCmdOutput(rdr::OutStream& out, const void* data, size_t length);
std::string readRunCmdOutput(rdr::InStream& in);

// "RunCmdResult": U8 1 and the U32 status, or U8 0 and the error pair.
struct CmdResult {
  bool started = false;
  // The exit code, minus the signal number, or -1; 0 on the error form.
  int32_t status = 0;
  HelperError error;
};
void writeRunCmdResult(rdr::OutStream& out, int32_t status);
void writeRunCmdFailed(rdr::OutStream& out, const plat::Exception& error);
CmdResult readRunCmdResult(rdr::InStream& in);

// "GetCapsFeaturesResult": the error pair, U16 count and the features as
// short strings, in ascending order (at most 65535 of them).
void writeGetCapsFeaturesResult(rdr::OutStream& out, const plat::Exception* error,
                                const std::set<std::string>& features);
HelperError readGetCapsFeaturesResult(rdr::InStream& in, std::set<std::string>& features);

// "SvrSettingsResult": the error pair.
void writeSvrSettingsResult(rdr::OutStream& out, const plat::Exception* error);
HelperError readSvrSettingsResult(rdr::InStream& in);

// "CopyAppResponse": the error message, empty on success (read up to 1024
// bytes).
void writeCopyAppResponse(rdr::OutStream& out, const std::string& error);
std::string readCopyAppResponse(rdr::InStream& in);

}  // namespace helperProtocol
}  // namespace tqSetup
