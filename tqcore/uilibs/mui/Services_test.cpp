// The services of the lower libraries that the element toolkit and its
// back-ends build on, named once so that a change to any of them shows here
// at compile time. Nothing in useServices runs.
#include <gtest/gtest.h>

#include <cstdarg>
#include <vector>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/3rdparty/xml/XmlConfig.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Base64.h"
#include "tqcore/base/plat/CmdLineSplit.h"
#include "tqcore/base/plat/Colors.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/plat/LogDestFile.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/NumParse.h"
#include "tqcore/base/plat/ParameterAlias.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/plat/Words.h"
#include "tqcore/base/rdr/FileConfig.h"
#include "tqcore/base/rdr/FileOutStream.h"
#include "tqcore/base/rdr/FramedOutStream.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/JsonValue.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/OutStream.h"

// Calls every service with arguments of the types the toolkit passes.
void useServices(plat::SysColors* colours, rdr::InStream& in, rdr::OutStream& out,
                     rdr::FramedOutStream& framed, plat::Timer& timer, plat::LogSrc& log,
                     plat::Markup::Handler& handler, va_list args) {
  using plat::String;
  // A fixed four-byte input; 4 is passed as its length to each encoder below.
  const unsigned char bytes[4] = {1, 2, 3, 4};
  // Both buffers start as empty C strings, so the append and format calls have a terminator to
  // write after. sizeof buffer gives them their 256-byte limit.
  char buffer[256] = "";
  char fixed[256] = "";

  // Texts and encodings.
  String b64 = plat::base64Encode(bytes, 4, true);
  String hex = plat::binToHex(bytes, 4);
  plat::bufAppendf(fixed, "%d", 1);
  plat::CStrVector words = plat::bytesToWords(bytes, 4);
  plat::strAppend(buffer, sizeof buffer, "text", -1);
  plat::vstrAppendFormat(buffer, sizeof buffer, "%d", args);
  const char* found = plat::strCaseStr("Haystack", "stack");
  // copy is released with delete[] at the end of this block, after strSep has set word and cursor
  // to point into it, so neither is read after that.
  char* copy = plat::strDup("text", 4);
  plat::strRemoveChars(copy, "x");
  char* cursor = copy;
  char* word = plat::strSep(&cursor, ',', false);
  int value = 0;
  const char* number = "12";
  bool parsed = plat::strToInt(value, number, 10);
  plat::CStrVector arguments;
  // The quoted pair uses the quoting form of the command-line splitter; arguments is then reused
  // as the directory list for findFileInDirs.
  plat::splitCommandLine("a \"b c\"", arguments);
  int32_t mnemonic = plat::stripMnemonic(copy, nullptr);
  const char* p = buffer;
  int32_t codePoint = plat::utf8DecodeTail(0xC3, p, 1);
  int start = 0, length = 1;
  plat::utf8AlignRange(buffer, start, length);
  plat::secureZero(buffer, sizeof buffer);
  String escaped = plat::escapeLineBreaks("a\nb");
  String formatted = String::format("%s", "x");
  delete[] copy;

  // The string builder.
  plat::DString builder("%d", 1);
  // The builder was made from a format and its argument; it is then grown by plain,
  // length-bounded, formatted and single code point appends before a replace over the whole text.
  builder.append("text");
  builder.append("text", 2);
  builder.appendf("%s", "x");
  builder.appendChar(0x20AC);
  builder.replaceAll("a", "b");

  // Exceptions.
  plat::Exception exception("message");
  plat::SystemException system("open", 2);
  plat::TimedOut timedOut("timed out");
  plat::MBuf<unsigned char> buf;

  // Configuration.
  plat::Configuration& global = plat::Configuration::global();
  global.set("name", "value", plat::ConfigParameter::PriorityCommandLine);
  // argv ends with a null pointer, which is the form parseCommandLine is given here.
  const char* const argv[] = {"-help", nullptr};
  global.parseCommandLine(argv, nullptr);
  plat::Configuration::printUsage(global, true, false);
  int scale = plat::ppmm.getValue();
  // These six pointers stay null: each only names a parameter type, so removing or renaming that
  // type stops the build.
  plat::ParameterChangedCallback* changed = nullptr;
  plat::EnumParameter* choice = nullptr;
  plat::BoolParameter* flag = nullptr;
  plat::StringParameter* text = nullptr;
  plat::IntParameter* integer = nullptr;
  plat::ParameterAlias* alias = nullptr;
  String xml = plat::XmlConfig::toXml(global, 0, false);

  // Files, directories and resources.
  bool exists = plat::fileExists("/");
  // Fixed paths under /tmp; because useServices is never called, nothing on disk is touched.
  plat::rmDir("/tmp/x", true);
  plat::mkDir("/tmp/x", true);
  plat::mkDirRecursive("/tmp/x/y", true);
  // file is default-constructed and never opened; 1024 is passed as the size argument.
  plat::FilePtr file;
  plat::MBuf<unsigned char> all = plat::fileReadAll(file, 1024);
  String inDirs = plat::findFileInDirs(arguments, "name");
  String unique = plat::makeUniqueFilename("/tmp", "a.txt", " (", ")", 5);
  plat::ResourceData resource = plat::getResource("langs.txt");
  plat::FileConfig::setValue("/tmp/f", "name", "value", 0);
  plat::FileConfig::removeValue("/tmp/f", "name", 0);
  plat::FileConfig::load(global, "/tmp/f", 10);
  plat::FileConfig::save(global, "/tmp/f", global, 0);

  // Time and logging.
  int64_t now = plat::monotonicNow();
  timer.start(100);
  timer.cancel();
  log.error("%s", "x");
  log.debug("%s", "x");
  log.writeLines(30, "a\nb");
  plat::setLogFileEnabled(true);
  plat::initLogDestStderr("app", "host");
  plat::initLogDestFile("app", "host", true);
  plat::setLogBanner("banner");

  // Markup, colours and localisation.
  plat::Markup::appendText(builder, "a&b");
  plat::Markup::Style style;
  plat::Markup::appendDivStart(builder, 1, &style);
  plat::Markup::appendTextSpan(builder, "x", style);
  plat::Markup::appendColouredSpan(builder, "x", "linkText", 120);
  plat::Markup::appendBold(builder, "x", nullptr, 120);
  plat::Markup::ParserHtml::instance().parse("<b>x</b>", &handler);
  // colours comes from the caller and is installed before getColor and isDarkMode are called.
  plat::setSysColorsImpl(colours);
  plat::Color colour;
  bool known = plat::getColor("contentBg", colour);
  bool dark = plat::isDarkMode();
  String menuItem = loc::formatArgs("%1$S", loc::FormatArgs().addText("app"));
  loc::Localize* localize = loc::Localize::instance();
  localize->init(std::vector<std::string>{"/tmp"});
  localize->setPoDirs(std::vector<std::string>{"/tmp"});
  localize->addBuiltInString("de", "key", "Text");
  const char* translated = loc::translate("key", "file", 1, 0);
  // object stays null, so the get call is compiled but skipped.
  plat::JsonObject* object = nullptr;
  if (object) object->get("type");

  // Byte streams.
  plat::DString line;
  bool sawNul = false;
  // readLine gets a 1024-byte limit and the address of sawNul as an out flag.
  in.readLine(line, 1024, &sawNul, true);
  String read;
  in.readString(read, 1024, true);
  in.readBytes(buffer, 4);
  out.writeString("text");
  out.writeShortString("text");
  framed.endMsg(true);
  // memory and fileOut are local streams made here, beside the in and out streams the caller
  // passes.
  rdr::MemOutStream memory;
  memory.ensureNulTerminated();
  rdr::FileOutStream fileOut("/tmp/out");
  plat::KeyValueMap map;
  plat::writeKeyValueLines(out, map);
  plat::readKeyValueLines(in, map);

  // Assertions, last: the fatal handler does not return.
  plat::AssertionFail assertion("element", "file", 1);
  assertion.appendf("Element '%s' is not a child of '%s'", "a", "b");
  plat::assertionWarning(assertion);
  plat::assertionFailed(assertion);

  (void)found, (void)word, (void)parsed, (void)mnemonic, (void)codePoint, (void)scale;
  (void)changed, (void)choice, (void)flag, (void)text, (void)integer, (void)alias;
  (void)exists, (void)now, (void)known, (void)dark, (void)translated, (void)resource;
}

// Taking the address of useServices makes the build compile and link it. A function's address is
// never null, so the expectation itself always holds, and the test fails only by not building.
TEST(Services, EveryServiceTheToolkitUsesIsThere) {
  EXPECT_NE(&useServices, nullptr);
}
