// Configuration parameters: named, typed settings that hold one value per
// priority (0 default, 10 preference and command line, 30 policy), the value
// in force being the one at the highest priority; their change listeners.
// Groups of parameters and the command line are in Configuration.h,
// parameter aliases in ParameterAlias.h.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"

namespace plat {

class Configuration;
class ConfigParameter;

// Orders parameter names without regard to ASCII letter case.
struct ParamNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Marks a constructor argument as a message key whose translation is the
// description, in place of a plain description text:
//   plat::StringParameter logParam("Log", plat::DescKey("plat_param_log"), "");
struct DescKey {
  explicit DescKey(const char* k) : key(k) {}
  const char* key;
};

// Told after a parameter's value at a priority was set or unset. Listeners
// are not owned by the parameter and run on the thread that made the change.
class ParameterChangedCallback {
public:
  virtual ~ParameterChangedCallback() {}
  virtual void parameterChanged(ConfigParameter* parameter, int priority) = 0;
};

// The base of every parameter. A parameter links itself into its
// configuration's list when built (a null configuration means
// Configuration::global()); destruction does not unlink it, so a parameter
// and its configuration end together.
class ConfigParameter : public NonCopyable {
public:
  // Priorities with a meaning of their own; any other int is allowed too.
  static const int PriorityDefault = 0;
  static const int PriorityPreference = 10;
  static const int PriorityCommandLine = 10;
  static const int PriorityPolicy = 30;

  virtual ~ConfigParameter();

  // Parses text as the type's value and stores it at priority; false (and
  // nothing changes) when the text is refused. See each class for its form.
  virtual bool setParam(const char* text, int priority) = 0;
  // Removes the value at priority (never priority 0), logs the change and,
  // when notify is set, tells the listeners.
  virtual void unset(int priority, bool notify) = 0;
  // Stores an integer value; false when refused. The base refuses all.
  virtual bool setInt(int value, int priority);
  // The value in force as text (may be null for a string parameter).
  virtual String getValueStr() const = 0;
  // The value in force as an integer; the base gives 0.
  virtual int getInt() const;
  // The highest priority that holds a value.
  virtual int getPriority() const = 0;
  // Whether a value is held at exactly priority.
  virtual bool hasPriority(int priority) const = 0;
  // The value at exactly priority as text, null when there is none;
  // "<binary>" for a binary parameter.
  virtual String getValueStrAt(int priority) const = 0;
  // Every held value as text, by ascending priority.
  virtual std::map<int, String> getAllValues() const = 0;
  // "bool", "int", "enum", "string", "s64" or "binary".
  virtual const char* getTypeName() const = 0;
  // A new parameter of the same class in configuration, with the same
  // texts, hidden byte, flag words and values (no listeners).
  virtual std::unique_ptr<ConfigParameter> clone(Configuration* configuration) const = 0;
  // An integer value as text: "%d"; an enum gives the name at that index.
  virtual String valueToString(int value) const;

  const char* getName() const { return name_; }
  // The plain description, or null.
  const char* getPlainDescription() const { return description_; }
  // The description's message key, or null.
  const char* getDescKey() const { return descKey_; }
  // The plain description when set, else the text of the description key.
  const char* getDescription() const;
  // Whether the usage listing leaves it out unless asked for everything:
  // the hidden byte is set, or it is a binary parameter.
  bool isHidden() const;
  // The hidden byte itself (written as "advanced" in XML).
  bool getHiddenByte() const { return hidden_; }

  // When set, the destructor frees name, description and key (new[] texts)
  // and clone duplicates them; false after construction.
  bool getOwnsTexts() const { return ownsTexts_; }
  void setOwnsTexts(bool owns) { ownsTexts_ = owns; }

  // Adds each comma-separated word of list to the flag words (empty words
  // included); null adds nothing.
  void setFlags(const char* list);
  bool hasFlag(const char* word) const;
  const std::set<std::string>& getFlags() const { return flags_; }

  // Appends a listener (no check for duplicates); listeners are called in
  // the order they were added.
  void addListener(ParameterChangedCallback* listener);

  // Makes this parameter hold the same values as other at every priority:
  // unsets (with notification) the priorities other lacks, then sets each
  // of other's values by text in ascending priority.
  void copyValuesFrom(const ConfigParameter& other);
  // When a priority above 0 holds a value: unsets every priority without
  // notification, then with notify tells the listeners with priority 0.
  // Returns whether anything was reset.
  bool resetToDefault(bool notify);

  // How logs and listings write the parameter's values, declared with the
  // parameter as a flag word: "address" for a URL or URI (which may carry a
  // password, ticket or sign-in state in its user part, query or fragment),
  // "secret" for a password, key or token, or a text that may hold one:
  //   plat::StringParameter p("_SvrUri", "Download URI", "", true, nullptr, "address");
  // Without either word a value is written as it is; "secret" wins.
  enum LogForm { LogAsIs, LogAsAddress, LogAsSecret };
  LogForm getLogForm() const;
  // value as the change log, Configuration::logParameters and the usage
  // listing write it: as it is; an address through the installed address
  // filter, "<redacted>" while none is installed; a secret as "<hidden>". A
  // null or empty value stays empty, as it holds nothing.
  std::string loggedValue(const String& value) const;
  // The filter that writes an address for the logs (product::initIdentity
  // installs io::redactUrl, which this layer cannot call); null restores
  // "<redacted>" for every address.
  typedef std::string (*AddressLogFilter)(const std::string& address);
  static void setAddressLogFilter(AddressLogFilter filter);

  Configuration* getConfiguration() const { return configuration_; }
  // The next (older) parameter of the configuration's list.
  ConfigParameter* getNext() const { return next_; }

protected:
  // description or descKey must be given (fatal assertion otherwise); the
  // texts are referenced, not copied.
  ConfigParameter(const char* name, const char* description, const char* descKey, bool hidden,
                  Configuration* configuration, const char* flags);
  // The base part of a clone of other in configuration.
  ConfigParameter(const ConfigParameter& other, Configuration* configuration);

  // Tells every listener, in order, that the value at priority changed.
  void notifyListeners(int priority);
  // Whether the configuration logs changes of its parameters.
  bool changeLogging() const;

private:
  friend class Configuration;

  Configuration* configuration_;
  ConfigParameter* next_;
  const char* name_;
  const char* description_;
  const char* descKey_;
  bool hidden_;
  bool ownsTexts_;
  std::set<std::string> flags_;
  std::vector<ParameterChangedCallback*> listeners_;
};

// The values of a parameter of type T: a map from priority to value that
// always holds the default at priority 0. Instantiated for bool, int,
// String and MBuf<unsigned char>.
template <typename T>
class TypedParameter : public ConfigParameter {
public:
  void unset(int priority, bool notify) override;
  String getValueStr() const override;
  int getPriority() const override;
  bool hasPriority(int priority) const override;
  String getValueStrAt(int priority) const override;
  std::map<int, String> getAllValues() const override;

  // The value in force.
  const T& getValue() const;
  // Every held value by ascending priority.
  const std::map<int, T>& getValues() const { return values_; }

protected:
  TypedParameter(const char* name, const char* description, const char* descKey, bool hidden,
                 Configuration* configuration, const char* flags, const T& defaultValue);
  // Clone: base part as ConfigParameter's, values copied.
  TypedParameter(const TypedParameter& other, Configuration* configuration);

  // The common core of every setter: refuses priority 30 under "noPolicy",
  // does nothing when the same value is already held at priority, else
  // stores it, logs and tells the listeners. Returns false only when refused.
  bool setValue(const T& value, int priority);
  // The value as the text that getValueStr writes.
  String valueText(const T& value) const;

private:
  std::map<int, T> values_;
};

template <> String TypedParameter<bool>::valueText(const bool& value) const;
template <> String TypedParameter<int>::valueText(const int& value) const;
template <> String TypedParameter<String>::valueText(const String& value) const;
template <> String TypedParameter<MBuf<unsigned char>>::valueText(const MBuf<unsigned char>& value) const;
template <> String TypedParameter<MBuf<unsigned char>>::getValueStrAt(int priority) const;

extern template class TypedParameter<bool>;
extern template class TypedParameter<int>;
extern template class TypedParameter<String>;
extern template class TypedParameter<MBuf<unsigned char>>;

// A boolean. Text "1" or "0"; accepts a null or empty text, "1", "on",
// "true", "yes" (true) and "0", "off", "false", "no" (false), words in any
// letter case; any other text is refused and logged.
class BoolParameter : public TypedParameter<bool> {
public:
  BoolParameter(const char* name, const char* description, bool defaultValue, bool hidden = false,
                Configuration* configuration = nullptr, const char* flags = nullptr);
  BoolParameter(const char* name, DescKey descKey, bool defaultValue, bool hidden = false,
                Configuration* configuration = nullptr, const char* flags = nullptr);

  bool setParam(const char* text, int priority) override;
  // Any non-zero value is true.
  bool setInt(int value, int priority) override;
  // 1 or 0.
  int getInt() const override;
  const char* getTypeName() const override { return "bool"; }
  std::unique_ptr<ConfigParameter> clone(Configuration* configuration) const override;

private:
  BoolParameter(const BoolParameter& other, Configuration* configuration)
      : TypedParameter<bool>(other, configuration) {}
};

// A signed 32-bit integer within [minimum, maximum]. Accepts what strtol
// reads with base 0 ("0x10" is 16, "010" is 8), the whole text, in range.
class IntParameter : public TypedParameter<int> {
public:
  // The default is stored without a range check.
  IntParameter(const char* name, const char* description, int defaultValue, bool hidden = false,
               Configuration* configuration = nullptr, int minimum = INT_MIN, int maximum = INT_MAX,
               const char* flags = nullptr);
  IntParameter(const char* name, DescKey descKey, int defaultValue, bool hidden = false,
               Configuration* configuration = nullptr, int minimum = INT_MIN, int maximum = INT_MAX,
               const char* flags = nullptr);

  bool setParam(const char* text, int priority) override;
  // Refuses a value outside [minimum, maximum].
  bool setInt(int value, int priority) override;
  int getInt() const override;
  const char* getTypeName() const override { return "int"; }
  std::unique_ptr<ConfigParameter> clone(Configuration* configuration) const override;

  int getMinimum() const { return minimum_; }
  int getMaximum() const { return maximum_; }

protected:
  IntParameter(const IntParameter& other, Configuration* configuration)
      : TypedParameter<int>(other, configuration), minimum_(other.minimum_), maximum_(other.maximum_) {}

private:
  int minimum_;
  int maximum_;
};

// One of a list of names, held as its index. Accepts a name (any letter
// case), never a number; the text is the name at the index.
class EnumParameter : public IntParameter {
public:
  // names is a null-terminated array, referenced; defaultName is looked up
  // without regard to case, an unknown or null one giving index 0.
  EnumParameter(const char* name, const char* description, const char* defaultName,
                const char* const* names, bool hidden = false, Configuration* configuration = nullptr,
                const char* flags = nullptr);
  EnumParameter(const char* name, DescKey descKey, const char* defaultName, const char* const* names,
                bool hidden = false, Configuration* configuration = nullptr, const char* flags = nullptr);
  // Frees the names array and its names when the parameter owns its texts.
  ~EnumParameter() override;

  bool setParam(const char* text, int priority) override;
  const char* getTypeName() const override { return "enum"; }
  std::unique_ptr<ConfigParameter> clone(Configuration* configuration) const override;
  // The name at value, or "%d" when value is not an index.
  String valueToString(int value) const override;

  const char* const* getNames() const { return names_; }
  int getNameCount() const;

private:
  EnumParameter(const EnumParameter& other, Configuration* configuration);

  const char* const* names_;
};

// A UTF-8 text. Accepts any valid UTF-8 text; null is refused; invalid
// UTF-8 throws BadUtf8 ("Bad UTF-8 string for <name>").
class StringParameter : public TypedParameter<String> {
public:
  // The default is copied; null is a fatal assertion.
  StringParameter(const char* name, const char* description, const char* defaultValue,
                  bool hidden = false, Configuration* configuration = nullptr,
                  const char* flags = nullptr);
  StringParameter(const char* name, DescKey descKey, const char* defaultValue, bool hidden = false,
                  Configuration* configuration = nullptr, const char* flags = nullptr);

  bool setParam(const char* text, int priority) override;
  const char* getTypeName() const override { return "string"; }
  std::unique_ptr<ConfigParameter> clone(Configuration* configuration) const override;

protected:
  StringParameter(const StringParameter& other, Configuration* configuration)
      : TypedParameter<String>(other, configuration) {}
};

// A signed 64-bit integer kept as "int64:" and 16 hex digits of its
// big-endian bytes. Accepts that form (22 characters, digits in either
// case) unchanged, or 16 hex digits of the value's little-endian bytes.
class S64Parameter : public TypedParameter<String> {
public:
  S64Parameter(const char* name, const char* description, int64_t defaultValue, bool hidden = false,
               Configuration* configuration = nullptr, const char* flags = nullptr);
  S64Parameter(const char* name, DescKey descKey, int64_t defaultValue, bool hidden = false,
               Configuration* configuration = nullptr, const char* flags = nullptr);

  bool setParam(const char* text, int priority) override;
  const char* getTypeName() const override { return "s64"; }
  std::unique_ptr<ConfigParameter> clone(Configuration* configuration) const override;

  // The value in force.
  int64_t getS64() const;
  // Stores "int64:" and the hex of value's big-endian bytes.
  bool setS64(int64_t value, int priority);

  // The stored text form of value: setS64(1) stores "int64:0000000000000001".
  static String toText(int64_t value);

private:
  S64Parameter(const S64Parameter& other, Configuration* configuration)
      : TypedParameter<String>(other, configuration) {}
};

// A byte string, written as lowercase hex (two digits a byte). Accepts hex
// of even length in either case (the empty text gives no bytes). Always
// hidden from the ordinary usage listing; logged as "<binary>".
class BinaryParameter : public TypedParameter<MBuf<unsigned char>> {
public:
  // The default's length bytes at data are copied.
  BinaryParameter(const char* name, const char* description, const void* data, int length,
                  bool hidden = false, Configuration* configuration = nullptr,
                  const char* flags = nullptr);
  BinaryParameter(const char* name, DescKey descKey, const void* data, int length,
                  bool hidden = false, Configuration* configuration = nullptr,
                  const char* flags = nullptr);

  bool setParam(const char* text, int priority) override;
  const char* getTypeName() const override { return "binary"; }
  std::unique_ptr<ConfigParameter> clone(Configuration* configuration) const override;

  // Copies the value in force, with its wipe-on-free flag, into out.
  virtual void getBinary(MBuf<unsigned char>& out) const;
  // Stores a copy of length bytes at data.
  bool setBinary(const void* data, int length, int priority);
  // Stores a copy of value, keeping its wipe-on-free flag.
  bool setBinary(const MBuf<unsigned char>& value, int priority);

private:
  BinaryParameter(const BinaryParameter& other, Configuration* configuration)
      : TypedParameter<MBuf<unsigned char>>(other, configuration) {}
};

}  // namespace plat
