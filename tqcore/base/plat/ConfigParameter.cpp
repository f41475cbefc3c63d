// Configuration parameters: the per-priority value store, the text forms of
// each type, change logging and listeners.
#include "tqcore/base/plat/ConfigParameter.h"

#include <atomic>
#include <cstring>
#include <strings.h>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/NumParse.h"
#include "tqcore/base/plat/Texts.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Utf8.h"

namespace plat {

namespace {

// Built on first use: parameters of other units may change before this
// unit's static objects exist.
LogSrc& logSrc() {
  static LogSrc src("ConfigParameter");
  return src;
}
// Built before main at the latest, so that a later "Log" setting reaches it.
LogSrc& forceLogSrc = logSrc();

// With duplicate set, the copy is owned by the new parameter; otherwise the pointer is shared, so
// the source texts must outlive the copy.
char* dupOrRef(const char* text, bool duplicate) {
  return duplicate ? strDup(text) : const_cast<char*>(text);
}

bool valuesEqual(bool a, bool b) { return a == b; }
bool valuesEqual(int a, int b) { return a == b; }
bool valuesEqual(const String& a, const String& b) { return strCmp(a.get(), b.get()) == 0; }
bool valuesEqual(const MBuf<unsigned char>& a, const MBuf<unsigned char>& b) {
  // Lengths are compared first, and memcmp is skipped for empty buffers, so it never receives the
  // data pointer of an empty buffer.
  return a.length() == b.length() && (a.length() == 0 || memcmp(a.data(), b.data(), a.length()) == 0);
}

// The stored text form of S64Parameter is this prefix followed by exactly 16 hex digits, 6 + 16 =
// 22 characters.
const char* const kS64Prefix = "int64:";
const size_t kS64PrefixLen = 6;
const size_t kS64TextLen = 22;

}  // namespace

bool ParamNameLess::operator()(const std::string& a, const std::string& b) const {
  // Names are ordered case-insensitively, so "Log" and "log" are equal keys.
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// ---- ConfigParameter ----

ConfigParameter::ConfigParameter(const char* name, const char* description, const char* descKey,
                                 bool hidden, Configuration* configuration, const char* flags)
    : configuration_(configuration ? configuration : &Configuration::global()),
      next_(nullptr),
      name_(name),
      description_(description),
      descKey_(descKey),
      hidden_(hidden),
      ownsTexts_(false) {
  // At least one of the literal description and the description key is required.
  if (!description && !descKey) assertionFailed(PLAT_ASSERTION("desc || locDesc"));
  setFlags(flags);
  // This runs inside the base constructor, so the derived parts, including the default value in
  // values_, do not exist yet while linkParam runs.
  configuration_->linkParam(this);
}

// Copies a parameter into another configuration (null means the global one). Texts are duplicated
// only when the source owns them; TypedParameter copies the values.
ConfigParameter::ConfigParameter(const ConfigParameter& other, Configuration* configuration)
    : configuration_(configuration ? configuration : &Configuration::global()),
      next_(nullptr),
      name_(dupOrRef(other.name_, other.ownsTexts_)),
      description_(dupOrRef(other.description_, other.ownsTexts_)),
      descKey_(dupOrRef(other.descKey_, other.ownsTexts_)),
      hidden_(other.hidden_),
      ownsTexts_(other.ownsTexts_),
      flags_(other.flags_) {
  configuration_->linkParam(this);
}

ConfigParameter::~ConfigParameter() {
  // Only owned texts are freed; shared ones belong to whoever supplied them.
  if (ownsTexts_) {
    delete[] name_;
    delete[] description_;
    delete[] descKey_;
  }
}

// Only BoolParameter and IntParameter override these, so other kinds refuse integer setting and
// read as 0.
bool ConfigParameter::setInt(int, int) { return false; }

int ConfigParameter::getInt() const { return 0; }

String ConfigParameter::valueToString(int value) const { return String::format("%d", value); }

const char* ConfigParameter::getDescription() const {
  // A literal description wins; otherwise the key is looked up with platText.
  return description_ ? description_ : platText(descKey_);
}

bool ConfigParameter::isHidden() const {
  // Binary parameters count as hidden whatever their hidden flag says.
  return hidden_ || dynamic_cast<const BinaryParameter*>(this) != nullptr;
}

void ConfigParameter::setFlags(const char* list) {
  std::set<std::string> words = strSplitToSet(list, ',');
  // Words are merged into the existing flags; nothing here ever removes a flag.
  flags_.insert(words.begin(), words.end());
}

bool ConfigParameter::hasFlag(const char* word) const {
  return word && flags_.count(std::string(word)) != 0;
}

void ConfigParameter::addListener(ParameterChangedCallback* listener) {
  listeners_.push_back(listener);
}

void ConfigParameter::notifyListeners(int priority) {
  // A listener may add listeners; those added now hear the next change.
  std::vector<ParameterChangedCallback*> listeners(listeners_);
  // Iterating over a copy also keeps the loop valid if a listener adds to listeners_ during the
  // call.
  for (ParameterChangedCallback* listener : listeners) listener->parameterChanged(this, priority);
}

bool ConfigParameter::changeLogging() const { return configuration_->getChangeLogging(); }

namespace {
// Atomic, so one thread can install the filter while another reads it on the logging path without
// a data race on the pointer.
std::atomic<ConfigParameter::AddressLogFilter> addressLogFilter{nullptr};
}  // namespace

void ConfigParameter::setAddressLogFilter(AddressLogFilter filter) { addressLogFilter = filter; }

ConfigParameter::LogForm ConfigParameter::getLogForm() const {
  // When both flags are present, "secret" takes precedence over "address".
  if (hasFlag("secret")) return LogAsSecret;
  if (hasFlag("address")) return LogAsAddress;
  return LogAsIs;
}

std::string ConfigParameter::loggedValue(const String& value) const {
  std::string text = value.str();
  // An empty value is returned as empty even for secret parameters.
  if (text.empty()) return text;
  switch (getLogForm()) {
    case LogAsSecret:
      return "<hidden>";
    case LogAsAddress: {
      AddressLogFilter filter = addressLogFilter;
      // Without an installed filter, address values are logged only as "<redacted>".
      return filter ? filter(text) : "<redacted>";
    }
    case LogAsIs:
      break;
  }
  return text;
}

// Makes this parameter's priorities match those of other. Priorities that other lacks are unset
// first, with notification; then each of other's values is set again through its text form. That
// text form is the one setParam reads back: hex for binary values, the name for enums, and the
// "int64:" form for S64Parameter.
void ConfigParameter::copyValuesFrom(const ConfigParameter& other) {
  if (&other == this) return;
  std::map<int, String> mine = getAllValues();
  for (const auto& entry : mine) {
    if (!other.hasPriority(entry.first)) unset(entry.first, true);
  }
  std::map<int, String> theirs = other.getAllValues();
  // Each setParam may refuse a value, for example when it is out of range or a policy value meets
  // a "noPolicy" parameter; the result is ignored.
  for (const auto& entry : theirs) setParam(entry.second.get(), entry.first);
}

bool ConfigParameter::resetToDefault(bool notify) {
  // A priority of 0 or below means only the default is present, so there is nothing to reset.
  if (getPriority() <= 0) return false;
  std::map<int, String> values = getAllValues();
  // Each value is unset silently, then listeners hear one change at priority 0. unset skips
  // priority 0, so the default survives.
  for (const auto& entry : values) unset(entry.first, false);
  if (notify) notifyListeners(0);
  return true;
}

// ---- TypedParameter<T> ----

// The text forms, specialised before the generic members use them.
template <>
String TypedParameter<bool>::valueText(const bool& value) const {
  // "1" and "0" are the forms that BoolParameter::setParam reads back.
  return String(value ? "1" : "0");
}

template <>
String TypedParameter<int>::valueText(const int& value) const {
  // This goes through the virtual valueToString, so an EnumParameter gives its name rather than
  // the index.
  return valueToString(value);
}

template <>
String TypedParameter<String>::valueText(const String& value) const {
  return value;
}

template <>
String TypedParameter<MBuf<unsigned char>>::valueText(const MBuf<unsigned char>& value) const {
  // Hex is the form that BinaryParameter::setParam reads back.
  return binToHex(value.data(), value.length());
}

// The bytes of a binary value are not written to the log.
template <>
String TypedParameter<MBuf<unsigned char>>::getValueStrAt(int priority) const {
  // Change logging reads values through getValueStrAt, so binary bytes never reach the log, while
  // getAllValues still gives the real hex through valueText.
  if (!hasPriority(priority)) return String();
  return String("<binary>");
}

template <typename T>
TypedParameter<T>::TypedParameter(const char* name, const char* description, const char* descKey,
                                  bool hidden, Configuration* configuration, const char* flags,
                                  const T& defaultValue)
    : ConfigParameter(name, description, descKey, hidden, configuration, flags) {
  // The default sits at priority 0. Because unset never removes priority 0, values_ is never
  // empty, which getValue and getPriority rely on.
  values_.emplace(0, defaultValue);
}

template <typename T>
TypedParameter<T>::TypedParameter(const TypedParameter& other, Configuration* configuration)
    : ConfigParameter(other, configuration), values_(other.values_) {}

template <typename T>
const T& TypedParameter<T>::getValue() const {
  // The map is ordered by priority, so the last entry is the highest. For example, {0: false, 5:
  // true} gives true at priority 5.
  return values_.rbegin()->second;
}

template <typename T>
int TypedParameter<T>::getPriority() const {
  return values_.rbegin()->first;
}

template <typename T>
bool TypedParameter<T>::hasPriority(int priority) const {
  return values_.count(priority) != 0;
}

template <typename T>
String TypedParameter<T>::getValueStr() const {
  return valueText(getValue());
}

template <typename T>
String TypedParameter<T>::getValueStrAt(int priority) const {
  auto it = values_.find(priority);
  if (it == values_.end()) return String();
  return valueText(it->second);
}

template <typename T>
std::map<int, String> TypedParameter<T>::getAllValues() const {
  std::map<int, String> all;
  for (const auto& entry : values_) all.emplace(entry.first, valueText(entry.second));
  return all;
}

template <typename T>
bool TypedParameter<T>::setValue(const T& value, int priority) {
  // A parameter flagged "noPolicy" refuses any value at policy priority.
  if (priority == PriorityPolicy && hasFlag("noPolicy")) return false;
  auto it = values_.find(priority);
  // Setting the same value at the same priority succeeds with no log entry and no notification.
  if (it != values_.end() && valuesEqual(it->second, value)) return true;
  // Copy-construct so that a byte buffer keeps its wipe-on-free flag.
  if (it != values_.end()) values_.erase(it);
  // emplace does not replace an existing key, which is why the old entry is erased first.
  values_.emplace(priority, value);
  if (changeLogging()) {
    // Positive priorities are logged at debug level and the rest at verbose, with the value passed
    // through loggedValue's redaction.
    logSrc().log(priority > 0 ? LogLevelDebug : LogLevelVerbose, "set %s(%s) to %s, priority %d",
                 getName(), getTypeName(), loggedValue(getValueStrAt(priority)).c_str(), priority);
  }
  // Listeners hear every stored change, even one at a priority below the current one, where
  // getValue does not change.
  notifyListeners(priority);
  return true;
}

template <typename T>
void TypedParameter<T>::unset(int priority, bool notify) {
  // The default at priority 0 can never be removed.
  if (priority == 0) return;
  auto it = values_.find(priority);
  if (it == values_.end()) return;
  values_.erase(it);
  if (changeLogging()) {
    // The priority in force after the removal, which the log line reports.
    int now = getPriority();
    logSrc().log(LogLevelDebug, "unset %s(%s) priority %d, now %s, priority %d", getName(),
                 getTypeName(), priority, loggedValue(getValueStrAt(now)).c_str(), now);
  }
  if (notify) notifyListeners(priority);
}

// The template members defined in this file exist only for these four value types.
template class TypedParameter<bool>;
template class TypedParameter<int>;
template class TypedParameter<String>;
template class TypedParameter<MBuf<unsigned char>>;

// ---- BoolParameter ----

BoolParameter::BoolParameter(const char* name, const char* description, bool defaultValue,
                             bool hidden, Configuration* configuration, const char* flags)
    : TypedParameter<bool>(name, description, nullptr, hidden, configuration, flags, defaultValue) {}

BoolParameter::BoolParameter(const char* name, DescKey descKey, bool defaultValue, bool hidden,
                             Configuration* configuration, const char* flags)
    : TypedParameter<bool>(name, nullptr, descKey.key, hidden, configuration, flags, defaultValue) {}

bool BoolParameter::setParam(const char* text, int priority) {
  bool value;
  // Null text, empty text, "1", and "on", "true" or "yes" in any case all mean true, so a bare
  // flag turns the value on.
  if (!text || !*text || strcmp(text, "1") == 0 || strcasecmp(text, "on") == 0 ||
      strcasecmp(text, "true") == 0 || strcasecmp(text, "yes") == 0) {
    value = true;
  } else if (strcmp(text, "0") == 0 || strcasecmp(text, "off") == 0 ||
             strcasecmp(text, "false") == 0 || strcasecmp(text, "no") == 0) {
    value = false;
  } else {
    // Unrecognised text is logged as an error and leaves every value unchanged.
    logSrc().error("Bool parameter %s: invalid value '%s'", getName(), text);
    return false;
  }
  return setValue(value, priority);
}

// Any nonzero integer stores true.
bool BoolParameter::setInt(int value, int priority) { return setValue(value != 0, priority); }

int BoolParameter::getInt() const { return getValue() ? 1 : 0; }

std::unique_ptr<ConfigParameter> BoolParameter::clone(Configuration* configuration) const {
  return std::unique_ptr<ConfigParameter>(new BoolParameter(*this, configuration));
}

// ---- IntParameter ----

IntParameter::IntParameter(const char* name, const char* description, int defaultValue, bool hidden,
                           Configuration* configuration, int minimum, int maximum, const char* flags)
    : TypedParameter<int>(name, description, nullptr, hidden, configuration, flags, defaultValue),
      minimum_(minimum),
      maximum_(maximum) {}

IntParameter::IntParameter(const char* name, DescKey descKey, int defaultValue, bool hidden,
                           Configuration* configuration, int minimum, int maximum, const char* flags)
    : TypedParameter<int>(name, nullptr, descKey.key, hidden, configuration, flags, defaultValue),
      minimum_(minimum),
      maximum_(maximum) {}

bool IntParameter::setParam(const char* text, int priority) {
  const char* end = text;
  int value;
  // The whole text must be a number; trailing characters such as "12x" are refused.
  if (!strToInt(value, end, 0) || *end) return false;
  return setInt(value, priority);
}

bool IntParameter::setInt(int value, int priority) {
  // Both bounds are inclusive.
  if (value < minimum_ || value > maximum_) return false;
  return setValue(value, priority);
}

int IntParameter::getInt() const { return getValue(); }

std::unique_ptr<ConfigParameter> IntParameter::clone(Configuration* configuration) const {
  return std::unique_ptr<ConfigParameter>(new IntParameter(*this, configuration));
}

// ---- EnumParameter ----

namespace {

int countNames(const char* const* names) {
  int n = 0;
  while (names && names[n]) ++n;
  return n;
}

int indexOfName(const char* const* names, const char* name) {
  if (!name) return -1;
  for (int i = 0; names && names[i]; ++i) {
    // The first case-insensitive match wins.
    if (strcasecmp(names[i], name) == 0) return i;
  }
  return -1;
}

int defaultIndex(const char* const* names, const char* defaultName) {
  int i = indexOfName(names, defaultName);
  // An unknown or null default name falls back to index 0.
  return i < 0 ? 0 : i;
}

}  // namespace

EnumParameter::EnumParameter(const char* name, const char* description, const char* defaultName,
                             const char* const* names, bool hidden, Configuration* configuration,
                             const char* flags)
    : IntParameter(name, description, defaultIndex(names, defaultName), hidden, configuration, 0,
                   countNames(names) - 1, flags),
      names_(names) {}

EnumParameter::EnumParameter(const char* name, DescKey descKey, const char* defaultName,
                             const char* const* names, bool hidden, Configuration* configuration,
                             const char* flags)
    : IntParameter(name, descKey, defaultIndex(names, defaultName), hidden, configuration, 0,
                   countNames(names) - 1, flags),
      names_(names) {}

EnumParameter::EnumParameter(const EnumParameter& other, Configuration* configuration)
    : IntParameter(other, configuration), names_(other.names_) {
  // When texts are owned, the names are deep-copied into a new null-terminated array, so the copy
  // does not depend on the source's array.
  if (getOwnsTexts() && other.names_) {
    int n = countNames(other.names_);
    const char** copy = new const char*[n + 1];
    for (int i = 0; i < n; ++i) copy[i] = strDup(other.names_[i]);
    copy[n] = nullptr;
    names_ = copy;
  }
}

EnumParameter::~EnumParameter() {
  // The array and its strings are freed only when owned.
  if (getOwnsTexts() && names_) {
    for (int i = 0; names_[i]; ++i) delete[] names_[i];
    delete[] names_;
  }
}

int EnumParameter::getNameCount() const { return countNames(names_); }

bool EnumParameter::setParam(const char* text, int priority) {
  // The value is stored as the index of the name. For example, with names {"low", "high"}, "HIGH"
  // stores 1.
  int i = indexOfName(names_, text);
  if (i < 0) return false;
  return setInt(i, priority);
}

String EnumParameter::valueToString(int value) const {
  // An index outside the list is formatted as a plain number.
  if (value >= 0 && value < countNames(names_)) return String(names_[value]);
  return ConfigParameter::valueToString(value);
}

std::unique_ptr<ConfigParameter> EnumParameter::clone(Configuration* configuration) const {
  return std::unique_ptr<ConfigParameter>(new EnumParameter(*this, configuration));
}

// ---- StringParameter ----

StringParameter::StringParameter(const char* name, const char* description,
                                 const char* defaultValue, bool hidden,
                                 Configuration* configuration, const char* flags)
    : TypedParameter<String>(name, description, nullptr, hidden, configuration, flags,
                             String(defaultValue)) {
  if (!defaultValue)
    assertionFailed(PLAT_ASSERTION("v").appendf("Default value <null> for %s not allowed", name));
}

StringParameter::StringParameter(const char* name, DescKey descKey, const char* defaultValue,
                                 bool hidden, Configuration* configuration, const char* flags)
    : TypedParameter<String>(name, nullptr, descKey.key, hidden, configuration, flags,
                             String(defaultValue)) {
  if (!defaultValue)
    assertionFailed(PLAT_ASSERTION("v").appendf("Default value <null> for %s not allowed", name));
}

bool StringParameter::setParam(const char* text, int priority) {
  if (!text) return false;
  // Invalid UTF-8 throws BadUtf8, while null text only returns false.
  if (!isValidUtf8(text)) throw BadUtf8(0, "Bad UTF-8 string for %s", getName());
  return setValue(String(text), priority);
}

std::unique_ptr<ConfigParameter> StringParameter::clone(Configuration* configuration) const {
  return std::unique_ptr<ConfigParameter>(new StringParameter(*this, configuration));
}

// ---- S64Parameter ----

S64Parameter::S64Parameter(const char* name, const char* description, int64_t defaultValue,
                           bool hidden, Configuration* configuration, const char* flags)
    : TypedParameter<String>(name, description, nullptr, hidden, configuration, flags,
                             toText(defaultValue)) {}

S64Parameter::S64Parameter(const char* name, DescKey descKey, int64_t defaultValue, bool hidden,
                           Configuration* configuration, const char* flags)
    : TypedParameter<String>(name, nullptr, descKey.key, hidden, configuration, flags,
                             toText(defaultValue)) {}

String S64Parameter::toText(int64_t value) {
  // The unsigned cast always prints 16 digits in two's complement, so -1 becomes
  // "int64:ffffffffffffffff".
  return String::format("int64:%016llx", static_cast<unsigned long long>(value));
}

bool S64Parameter::setParam(const char* text, int priority) {
  if (!text) return false;
  // Text already in the stored form is kept verbatim once its 16 characters are checked as hex
  // digits, letter case included.
  if (strncmp(text, kS64Prefix, kS64PrefixLen) == 0 && strlen(text) == kS64TextLen) {
    for (size_t i = kS64PrefixLen; i < kS64TextLen; ++i) {
      if (hexDigitValue(text[i]) < 0) return false;
    }
    return setValue(String(text), priority);
  }
  MBuf<unsigned char> bytes;
  // Otherwise the text must decode to exactly eight bytes, and bytes[0] becomes the lowest byte.
  // For example, bytes 01 00 00 00 00 00 00 00 give 1.
  if (!hexToBin(text, bytes) || bytes.length() != 8) return false;
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return setS64(static_cast<int64_t>(value), priority);
}

int64_t S64Parameter::getS64() const {
  // This skips the "int64:" prefix; constructors and setParam store only 22-character texts.
  const char* digits = getValue().str() + kS64PrefixLen;
  uint64_t value = 0;
  // The empty loop reads up to 16 digits and stops early when hexAccumulate returns false.
  for (size_t i = 0; i < kS64TextLen - kS64PrefixLen && hexAccumulate(digits[i], value); ++i) {
  }
  return static_cast<int64_t>(value);
}

bool S64Parameter::setS64(int64_t value, int priority) { return setValue(toText(value), priority); }

std::unique_ptr<ConfigParameter> S64Parameter::clone(Configuration* configuration) const {
  return std::unique_ptr<ConfigParameter>(new S64Parameter(*this, configuration));
}

// ---- BinaryParameter ----

BinaryParameter::BinaryParameter(const char* name, const char* description, const void* data,
                                 int length, bool hidden, Configuration* configuration,
                                 const char* flags)
    : TypedParameter<MBuf<unsigned char>>(
          name, description, nullptr, hidden, configuration, flags,
          MBuf<unsigned char>(static_cast<const unsigned char*>(data), length)) {}

BinaryParameter::BinaryParameter(const char* name, DescKey descKey, const void* data, int length,
                                 bool hidden, Configuration* configuration, const char* flags)
    : TypedParameter<MBuf<unsigned char>>(
          name, nullptr, descKey.key, hidden, configuration, flags,
          MBuf<unsigned char>(static_cast<const unsigned char*>(data), length)) {}

bool BinaryParameter::setParam(const char* text, int priority) {
  if (!text) return false;
  MBuf<unsigned char> bytes;
  // Any decoded length is accepted, including zero.
  if (!hexToBin(text, bytes)) return false;
  return setValue(bytes, priority);
}

void BinaryParameter::getBinary(MBuf<unsigned char>& out) const {
  const MBuf<unsigned char>& value = getValue();
  out.assign(value);
  // out receives a copy of the bytes and also takes the stored value's secure setting.
  out.setSecure(value.isSecure());
}

bool BinaryParameter::setBinary(const void* data, int length, int priority) {
  // The data is copied into a new buffer before it is stored.
  return setValue(MBuf<unsigned char>(static_cast<const unsigned char*>(data), length), priority);
}

bool BinaryParameter::setBinary(const MBuf<unsigned char>& value, int priority) {
  return setValue(value, priority);
}

std::unique_ptr<ConfigParameter> BinaryParameter::clone(Configuration* configuration) const {
  return std::unique_ptr<ConfigParameter>(new BinaryParameter(*this, configuration));
}

}  // namespace plat
