// plat::Configuration: a named group of parameters with child groups and a
// table of aliases; the "Global" group holds every parameter of the process.
// Also the walk over a group's parameters, the command-line parser, the
// usage listing and the dump of the effective configuration to the log.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

namespace plat {

class ParameterAlias;

// A command-line argument that nothing takes; type name "BadCmdLineArg".
class BadCmdLineArg : public Exception {
public:
  explicit BadCmdLineArg(const char* text) : Exception(text) { setTypeName("BadCmdLineArg"); }
};

class Configuration {
public:
  // Called for a help argument with level 0 (usage), 1 (full usage, "all")
  // or 2 ("xml") and the configuration being parsed.
  typedef void (*HelpCallback)(int level, Configuration& configuration);
  // Parameter name to text, names without regard to case.
  typedef std::map<std::string, String, ParamNameLess> ValueMap;

  // A name-to-value store whose aliases resolveAliases replaces by targets.
  class ValueStore {
  public:
    virtual ~ValueStore() {}
    virtual bool lookup(const char* name, String& value) = 0;
    virtual void put(const char* name, const char* value) = 0;
    virtual void remove(const char* name) = 0;
  };

  // An empty group; name is copied, descKey (the usage heading) referenced.
  explicit Configuration(const char* name, const char* descKey = nullptr);
  // Copies name and key, the aliases, and every parameter (values at every
  // priority; parameters this group lacks are cloned and owned).
  Configuration(const Configuration& other);
  Configuration& operator=(const Configuration& other);
  // Deletes the owned parameters.
  ~Configuration();

  // The process-wide "Global" group, built on first use.
  static Configuration& global();

  const char* getName() const { return name_.str(); }
  const char* getDescKey() const { return descKey_; }
  // The newest parameter of the group's own list (follow getNext()).
  ConfigParameter* getFirstParam() const { return params_; }
  const std::vector<Configuration*>& getChildren() const { return children_; }
  const std::map<std::string, ParameterAlias*, ParamNameLess>& getAliases() const { return aliases_; }

  // Whether the group's parameters log every set and unset (on by default).
  bool getChangeLogging() const { return changeLogging_; }
  void setChangeLogging(bool on) { changeLogging_ = on; }

  // For each parameter of other: copies its values onto the same-named
  // parameter here, or, when there is none and create is set, clones it
  // into this group and owns the clone.
  void copyParams(const Configuration& other, bool create, bool recursive);

  // Sets the named parameter (through an alias, this group's own list, then
  // the children in order) from text at priority; false when no parameter
  // takes it.
  bool set(const char* name, const char* text, int priority);
  // The same with the name given by its first nameLength bytes.
  bool set(const char* name, int nameLength, const char* text, int priority);
  // One argument: "-name" (null text), "name=value", "-name=value" or
  // "--name=value"; false for anything else or when refused.
  bool setFromAssignment(const char* argument, int priority);

  // The first parameter named name (any case) in this group, newest first,
  // then (recursive) in each child depth first; null when none.
  ConfigParameter* findParam(const char* name, bool recursive) const;
  // findParam(name, true); throws Exception "Parameter %s not found".
  ConfigParameter* getParam(const char* name) const;
  // getParam of a given class; another class throws AssertionFail "p".
  // getIntParam also gives an enum parameter.
  BoolParameter* getBoolParam(const char* name) const;
  IntParameter* getIntParam(const char* name) const;
  StringParameter* getStringParam(const char* name) const;
  EnumParameter* getEnumParam(const char* name) const;
  BinaryParameter* getBinaryParam(const char* name) const;
  S64Parameter* getS64Param(const char* name) const;
  // The named boolean's value, or defaultValue when there is no boolean of
  // that name.
  bool getBool(const char* name, bool defaultValue) const;

  // Create a parameter with a description key in this group and own it.
  BoolParameter* addBoolParam(const char* name, const char* descKey, bool defaultValue, bool hidden,
                              const char* flags = nullptr);
  IntParameter* addIntParam(const char* name, const char* descKey, int defaultValue, bool hidden,
                            int minimum, int maximum, const char* flags = nullptr);
  StringParameter* addStringParam(const char* name, const char* descKey, const char* defaultValue,
                                  bool hidden, const char* flags = nullptr);
  EnumParameter* addEnumParam(const char* name, const char* descKey, const char* defaultName,
                              const char* const* names, bool hidden, const char* flags = nullptr);
  BinaryParameter* addBinaryParam(const char* name, const char* descKey, const void* data, int length,
                                  bool hidden, const char* flags = nullptr);
  S64Parameter* addS64Param(const char* name, const char* descKey, int64_t defaultValue, bool hidden,
                            const char* flags = nullptr);
  // Takes ownership of a heap parameter that already belongs to this group.
  void addOwnedParam(std::unique_ptr<ConfigParameter> parameter);
  // Deletes the owned parameters and empties the list (parameters not owned
  // are only dropped from it).
  void clear();

  // add: appends child unless already present; else removes it.
  void addChild(Configuration* child, bool add);
  // Enters alias under name (replacing an earlier one); not owned.
  void addAlias(const char* name, ParameterAlias* alias);

  // Parses a null-terminated argument array (program name excluded) at
  // priority 10. Returns false when a help argument reached helpCallback
  // and it returned.
  // Throws Exception of type "BadCmdLineArg" ("Bad argument '<arg>'." and,
  // with a help callback, "  Run with -help for usage.") at the first
  // argument that is not used.
  bool parseCommandLine(const char* const* arguments, HelpCallback helpCallback);
  // Sets parameters from the arguments at cursor, advancing it past each
  // one used; stops at the first it cannot use. Returns false when that is a
  // help argument and helpCallback was called, else true.
  bool parseArgs(const char* const*& cursor, HelpCallback helpCallback);
  // "-help", "--help", "-h" or "/?", any case.
  static bool isHelpArgument(const char* text);

  // The usage text, the parameter listing (79 columns) and, with all, the
  // log sources and destinations, on standard output.
  static void printUsage(Configuration& configuration, bool all, bool showDefaults);
  // The text explaining the argument forms.
  static const char* usageText();
  // The listing of one group and its children: a heading, then one wrapped
  // line per parameter sorted by name; names starting with "_" are left
  // out, hidden ones unless all. With showDefaults, each value in force in
  // its logged form (ConfigParameter::loggedValue).
  static void printParams(Configuration& configuration, bool all, bool showDefaults, FILE* stream,
                          int width, int nameWidth);
  // Writes "name=value (priority name)" for every parameter of the group and
  // its descendants to the log source "Configuration", highest priority first;
  // values in their logged form (ConfigParameter::loggedValue).
  static void logParameters(const Configuration& configuration);
  // Enters (name, text) for every parameter of the group and its children
  // holding a value at exactly priority.
  static void valuesAtPriority(const Configuration& configuration, int priority, ValueMap& out);
  // The names, joined by ",", of a's parameters whose text differs from
  // b's same-named parameter (missing ones skipped).
  static String differingParams(const Configuration& a, const Configuration& b);
  // Whether no parameter of a differs from b's same-named one.
  static bool sameValues(const Configuration& a, const Configuration& b);
  // Sets in target, for each parameter of a that differs from b's, b's text
  // at a's parameter's priority.
  static void applyDifferences(Configuration& target, const Configuration& a, const Configuration& b);
  // Replaces every alias name held by store by the alias's targets (unless
  // held already), in this group and then its children.
  static void resolveAliases(const Configuration& configuration, ValueStore& store);

private:
  friend class ConfigParameter;

  // Puts a new parameter at the front of the list.
  void linkParam(ConfigParameter* parameter);
  template <typename P>
  P* getTyped(const char* name) const;

  String name_;
  const char* descKey_;
  ConfigParameter* params_;
  std::vector<Configuration*> children_;
  std::vector<std::unique_ptr<ConfigParameter>> owned_;
  std::map<std::string, ParameterAlias*, ParamNameLess> aliases_;
  bool changeLogging_;
};

// A walk over the parameters of a group: its own parameters newest first,
// then (recursive) its children, grandchildren and so on, breadth first.
//   for (ParameterIterator it(cfg, true); it.get(); it.next()) ...
class ParameterIterator {
public:
  ParameterIterator(const Configuration& configuration, bool recursive);

  // The current parameter, null at the end.
  ConfigParameter* get() const { return current_; }
  // Moves to the next parameter.
  void next();

private:
  // Takes groups from the queue until one has parameters.
  void enterNextGroup();

  std::deque<const Configuration*> queue_;
  ConfigParameter* current_;
  bool recursive_;
};

}  // namespace plat
