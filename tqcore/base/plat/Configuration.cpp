// Configuration groups: lookup and setting by name, owned parameters, walks,
// comparison and copying, the command-line parser and the usage listing.
#include "tqcore/base/plat/Configuration.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/ParameterAlias.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Texts.h"
#include "tqcore/base/plat/Utf8.h"

namespace plat {

namespace {

// A function-local static, so the source is built on its first call, whatever order the globals of
// different files are built in.
LogSrc& logSrc() {
  static LogSrc src("Configuration");
  return src;
}
// Built before main at the latest, so that a later "Log" setting reaches it.
LogSrc& forceLogSrc = logSrc();

// "Bad argument '%S'." with the argument in place of its one directive.
String badArgumentText(const char* argument) {
  return platFormatText("plat_bad_argument", argument);
}

// ASCII case is ignored, so findParam("log") finds a parameter named "Log".
bool nameEquals(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Names that differ only in case compare equal, so under stable_sort they keep their list order.
bool nameLess(const ConfigParameter* a, const ConfigParameter* b) {
  return strcasecmp(a->getName(), b->getName()) < 0;
}

// Parameters named with a leading '_' are left out of the usage listing and logParameters, but
// they are still found, set, copied and compared like any other.
bool isInternal(const ConfigParameter* p) { return p->getName()[0] == '_'; }

// Hands a parameter just built in configuration over to it.
template <typename P>
P* adopt(Configuration& configuration, P* parameter) {
  // The parameter already linked itself into configuration when it was built; this only moves
  // ownership into owned_, and addOwnedParam asserts that both name the same group. The returned
  // pointer stays valid until clear or destruction.
  configuration.addOwnedParam(std::unique_ptr<ConfigParameter>(parameter));
  return parameter;
}

// "Preference" also covers command-line values, as both use priority 10. For example, a policy
// value on a parameter that also holds a preference gives "Policy overriding preference", and
// priority 20 gives "Priority 20".
String priorityName(const ConfigParameter& p, int priority) {
  switch (priority) {
    case ConfigParameter::PriorityDefault: return String("Default");
    case ConfigParameter::PriorityPreference: return String("Preference");
    case ConfigParameter::PriorityPolicy:
      return String(p.hasPriority(ConfigParameter::PriorityPreference)
                        ? "Policy overriding preference"
                        : "Policy");
    default: return String::format("Priority %d", priority);
  }
}

// Whether b has a parameter named like p whose text differs from p's.
bool differs(const ConfigParameter& p, const Configuration& b, const ConfigParameter** other) {
  // q is looked up in b and its children, ignoring case. A parameter that b lacks is not a
  // difference, and other is then left untouched.
  const ConfigParameter* q = b.findParam(p.getName(), true);
  if (!q) return false;
  if (other) *other = q;
  return strCmp(p.getValueStr().get(), q->getValueStr().get()) != 0;
}

// The length of the text after its last line feed.
size_t lastRowLength(const DString& text) {
  // Used to decide whether the default still fits on the current row: "ab\ncde" gives 3. The count
  // is in bytes.
  const char* s = text.str();
  const char* nl = strrchr(s, '\n');
  return strlen(nl ? nl + 1 : s);
}

}  // namespace

// ---- construction ----

Configuration::Configuration(const char* name, const char* descKey)
    : name_(name), descKey_(descKey), params_(nullptr), changeLogging_(true) {}

// The copy starts with an empty list and copies the alias pointers. It then clones every parameter
// of other and of other's children into this one group, because the copy has no children of its
// own. Values and texts are copied; listeners are not.
Configuration::Configuration(const Configuration& other)
    : name_(other.name_), descKey_(other.descKey_), params_(nullptr), changeLogging_(true) {
  aliases_.insert(other.aliases_.begin(), other.aliases_.end());
  copyParams(other, true, true);
}

// Aliases are merged: insert keeps an entry this group already has under that name. A parameter
// whose name this group already holds takes other's values through copyValuesFrom, which notifies
// its listeners. A parameter that only this group holds stays as it is.
Configuration& Configuration::operator=(const Configuration& other) {
  if (this == &other) return *this;
  name_ = other.name_;
  descKey_ = other.descKey_;
  aliases_.insert(other.aliases_.begin(), other.aliases_.end());
  copyParams(other, true, true);
  return *this;
}

// owned_ frees the parameters this group adopted or cloned; linked parameters that it does not own
// are not destroyed here.
Configuration::~Configuration() {}

// Built on first use. Parameters constructed with a null configuration link themselves into this
// one.
Configuration& Configuration::global() {
  static Configuration global("Global", "plat_configuration_global_params");
  return global;
}

// New parameters go to the front, so the list runs from newest to oldest; the listings sort by
// name before printing.
void Configuration::linkParam(ConfigParameter* parameter) {
  parameter->next_ = params_;
  params_ = parameter;
}

// Matching is by name, ignoring case, and searches children only when recursive is set. A clone
// links itself into this group, so a later parameter of other with the same name copies its values
// into that clone instead of cloning again.
void Configuration::copyParams(const Configuration& other, bool create, bool recursive) {
  for (ParameterIterator it(other, recursive); it.get(); it.next()) {
    ConfigParameter* theirs = it.get();
    ConfigParameter* mine = findParam(theirs->getName(), recursive);
    if (mine) {
      mine->copyValuesFrom(*theirs);
    } else if (create) {
      owned_.emplace_back(theirs->clone(this));
    }
  }
}

// ---- setting by name ----

bool Configuration::set(const char* name, const char* text, int priority) {
  // An alias is checked before any parameter. A failed expansion gives false, and an empty
  // expansion counts as success. Otherwise the result is true when at least one target was set,
  // and a target may itself be an alias. Own parameters answer before children. When this group's
  // own parameter refuses the text, the result is false and children are not tried.
  auto alias = aliases_.find(name);
  if (alias != aliases_.end()) {
    ParameterAlias::ValueMap targets;
    if (!alias->second->expand(name, text, targets)) return false;
    if (targets.empty()) return true;
    bool any = false;
    for (const auto& target : targets) {
      if (set(target.first.c_str(), target.second.get(), priority)) any = true;
    }
    return any;
  }
  if (ConfigParameter* p = findParam(name, false)) return p->setParam(text, priority);
  for (Configuration* child : children_) {
    if (child->set(name, text, priority)) return true;
  }
  return false;
}

// The name is copied so that it is null-terminated at nameLength, for example the "Log" of
// "Log=x".
bool Configuration::set(const char* name, int nameLength, const char* text, int priority) {
  return set(std::string(name, nameLength).c_str(), text, priority);
}

// Accepts "name=value", "-name=value" and "--name=value", plus "-name" or "--name" alone, which
// sets a null text. For example "--Log=x" skips two dashes, so rest is "Log=x", the name length is
// 3 and the text is "x". An undashed argument without '=' gives false.
bool Configuration::setFromAssignment(const char* argument, int priority) {
  if (!argument) return false;
  bool dashed = argument[0] == '-';
  const char* rest = argument;
  if (dashed) rest += rest[1] == '-' ? 2 : 1;
  const char* eq = strchr(rest, '=');
  // Only the dashed form may leave out the value.
  if (!eq) return dashed && set(rest, nullptr, priority);
  return set(rest, int(eq - rest), eq + 1, priority);
}

// ---- lookup ----

ConfigParameter* Configuration::findParam(const char* name, bool recursive) const {
  // Own parameters come first, then the children in order, each searched with its own children.
  // The first match wins, so an own parameter shadows a child's parameter of the same name.
  for (ConfigParameter* p = params_; p; p = p->next_) {
    if (nameEquals(p->getName(), name)) return p;
  }
  if (!recursive) return nullptr;
  for (Configuration* child : children_) {
    ConfigParameter* p = child->findParam(name, true);
    if (p) return p;
  }
  return nullptr;
}

ConfigParameter* Configuration::getParam(const char* name) const {
  ConfigParameter* p = findParam(name, true);
  if (!p) throw Exception(0, "Parameter %s not found", name);
  return p;
}

template <typename P>
P* Configuration::getTyped(const char* name) const {
  // EnumParameter derives from IntParameter, so getIntParam also returns an enum parameter. Any
  // other type mismatch fails the assertion.
  P* p = dynamic_cast<P*>(getParam(name));
  PLAT_ASSERT_THROW(p);
  return p;
}

BoolParameter* Configuration::getBoolParam(const char* name) const {
  return getTyped<BoolParameter>(name);
}

IntParameter* Configuration::getIntParam(const char* name) const {
  return getTyped<IntParameter>(name);
}

StringParameter* Configuration::getStringParam(const char* name) const {
  return getTyped<StringParameter>(name);
}

EnumParameter* Configuration::getEnumParam(const char* name) const {
  return getTyped<EnumParameter>(name);
}

BinaryParameter* Configuration::getBinaryParam(const char* name) const {
  return getTyped<BinaryParameter>(name);
}

S64Parameter* Configuration::getS64Param(const char* name) const {
  return getTyped<S64Parameter>(name);
}

// A missing parameter throws Exception, which is caught here, and defaultValue is returned.
bool Configuration::getBool(const char* name, bool defaultValue) const {
  try {
    return getBoolParam(name)->getInt() != 0;
  } catch (Exception&) {
    return defaultValue;
  }
}

// ---- owned parameters ----

BoolParameter* Configuration::addBoolParam(const char* name, const char* descKey, bool defaultValue,
                                           bool hidden, const char* flags) {
  // The name is wrapped in DescKey so that its text is the description. Passing this links the
  // parameter into this group, and adopt makes the group its owner; the same holds for the add
  // functions below.
  return adopt(*this, new BoolParameter(name, DescKey(descKey), defaultValue, hidden, this, flags));
}

IntParameter* Configuration::addIntParam(const char* name, const char* descKey, int defaultValue,
                                         bool hidden, int minimum, int maximum, const char* flags) {
  return adopt(*this,
               new IntParameter(name, DescKey(descKey), defaultValue, hidden, this, minimum,
                                maximum, flags));
}

StringParameter* Configuration::addStringParam(const char* name, const char* descKey,
                                               const char* defaultValue, bool hidden,
                                               const char* flags) {
  return adopt(*this,
               new StringParameter(name, DescKey(descKey), defaultValue, hidden, this, flags));
}

EnumParameter* Configuration::addEnumParam(const char* name, const char* descKey,
                                           const char* defaultName, const char* const* names,
                                           bool hidden, const char* flags) {
  return adopt(*this,
               new EnumParameter(name, DescKey(descKey), defaultName, names, hidden, this, flags));
}

BinaryParameter* Configuration::addBinaryParam(const char* name, const char* descKey,
                                               const void* data, int length, bool hidden,
                                               const char* flags) {
  return adopt(*this,
               new BinaryParameter(name, DescKey(descKey), data, length, hidden, this, flags));
}

S64Parameter* Configuration::addS64Param(const char* name, const char* descKey, int64_t defaultValue,
                                         bool hidden, const char* flags) {
  return adopt(*this, new S64Parameter(name, DescKey(descKey), defaultValue, hidden, this, flags));
}

// This keeps ownership and listing in step: an owned parameter is always in this group's list.
void Configuration::addOwnedParam(std::unique_ptr<ConfigParameter> parameter) {
  PLAT_ASSERT(parameter->getConfiguration() == this);
  owned_.push_back(std::move(parameter));
}

// The list head is dropped first. Linked parameters that are not owned are forgotten here, not
// destroyed.
void Configuration::clear() {
  params_ = nullptr;
  owned_.clear();
}

// Adding skips a child that is already present. Removing erases every occurrence of that child.
void Configuration::addChild(Configuration* child, bool add) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (add) {
    if (it == children_.end()) children_.push_back(child);
  } else {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
  }
}

// An alias already stored under name is replaced.
void Configuration::addAlias(const char* name, ParameterAlias* alias) {
  aliases_[name] = alias;
}

// ---- command line ----

bool Configuration::isHelpArgument(const char* text) {
  // The four forms are compared ignoring ASCII case; a null text is not a help argument.
  return text && (strcasecmp(text, "-help") == 0 || strcasecmp(text, "--help") == 0 ||
                  strcasecmp(text, "-h") == 0 || strcasecmp(text, "/?") == 0);
}

// The cursor is passed by reference, so on return it points at the first argument not used. The
// order matters: for a bool "-Flag 0", setFromAssignment("-Flag") sets true and uses one argument,
// and the loop then stops at "0". For a string "-Log x", set with a null text is refused, so the
// pair is tried and both arguments are used.
bool Configuration::parseArgs(const char* const*& cursor, HelpCallback helpCallback) {
  const int priority = ConfigParameter::PriorityCommandLine;
  while (*cursor) {
    const char* argument = *cursor;
    if (setFromAssignment(argument, priority)) {
      cursor += 1;
    } else if (argument[0] == '-' && cursor[1] && set(argument + 1, cursor[1], priority)) {
      cursor += 2;
    } else if (strncmp(argument, "-psn_", 5) == 0) {
      // The process serial number the system adds when it launches an app.
      cursor += 1;
    } else {
      break;
    }
  }
  // Any argument left that is not help is reported by the caller. A help argument followed by
  // "all" gives level 1, by "xml" level 2, and otherwise level 0; the cursor stays on the help
  // argument.
  if (!*cursor || !helpCallback) return true;
  if (!isHelpArgument(*cursor)) return true;
  const char* next = cursor[1];
  int level = 0;
  if (next && strcasecmp(next, "all") == 0) level = 1;
  else if (next && strcasecmp(next, "xml") == 0) level = 2;
  helpCallback(level, *this);
  return false;
}

// A null argument list is read as an empty one. The hint to run with help is appended only when a
// help callback exists.
bool Configuration::parseCommandLine(const char* const* arguments, HelpCallback helpCallback) {
  static const char* const kNoArguments[] = {nullptr};
  const char* const* cursor = arguments ? arguments : kNoArguments;
  // A help callback that returns has handled its argument: that is not a
  // bad argument.
  if (!parseArgs(cursor, helpCallback)) return false;
  if (!*cursor) return true;
  String bad = badArgumentText(*cursor);
  DString message;
  message.appendf("%s%s%s", bad.str(), helpCallback ? "  " : "",
                  helpCallback ? platText("plat_run_with_help") : "");
  throw BadCmdLineArg(message.str());
}

// ---- listings ----

const char* Configuration::usageText() { return platText("plat_configuration_param_usage"); }

// Everything is wrapped at 79 columns, with names padded to 14. Passing all also lists the log
// sources and destinations.
void Configuration::printUsage(Configuration& configuration, bool all, bool showDefaults) {
  DString usage;
  usage.append(usageText());
  platWordWrap(usage, 79, 0);
  printf("%s\n\n", usage.str());
  printParams(configuration, all, showDefaults, stdout, 79, 14);
  if (all) {
    printf("\n%s\n", platText("plat_configuration_log_names_title"));
    LogSrc::listSources(79, stdout);
    printf("\n%s\n", platText("plat_configuration_log_dests_title"));
    listLogDests(stdout);
  }
  fflush(stdout);
}

// Only this group's own list is walked, and each child is printed after it under its own header.
// indent is nameWidth+5: two spaces, the padded name and " - ", so wrapped rows line up under the
// description. Binary parameters never show a default, and the other values pass through
// loggedValue.
void Configuration::printParams(Configuration& configuration, bool all, bool showDefaults,
                                FILE* stream, int width, int nameWidth) {
  if (configuration.descKey_) {
    fprintf(stream, "%s:\n", platText(configuration.descKey_));
  } else {
    fprintf(stream, "%s Parameters:\n", configuration.getName());
  }

  std::vector<ConfigParameter*> shown;
  for (ConfigParameter* p = configuration.params_; p; p = p->next_) {
    if (isInternal(p) || (!all && p->isHidden())) continue;
    shown.push_back(p);
  }
  std::stable_sort(shown.begin(), shown.end(), nameLess);

  const int indent = nameWidth + 5;
  for (ConfigParameter* p : shown) {
    DString line;
    line.appendf("  %-*s - %s", nameWidth, p->getName(), p->getDescription());
    line.wordWrap(width, indent);
    if (showDefaults && !dynamic_cast<BinaryParameter*>(p)) {
      std::string value = p->loggedValue(p->getValueStr());
      DString defaultText;
      defaultText.appendf("(%s=%s)", platText("plat_configuration_help_default"), value.c_str());
      // With width 79 and a last row of 60 columns, "(Default=abc)" is 13 wide: 73 fits after a
      // space, while a 70-column row gives 83 and moves the text to a new indented row.
      if (int(lastRowLength(line)) + utf8DisplayWidth(defaultText.str()) >= width) {
        line.append("\n");
        line.appendChar(' ', indent);
      } else {
        line.append(" ");
      }
      line.append(defaultText.str());
      line.wordWrap(width, indent);
    }
    fprintf(stream, "%s\n", line.str());
  }

  for (Configuration* child : configuration.children_) {
    printParams(*child, all, showDefaults, stream, width, nameWidth);
  }
}

// Parameters are sorted by highest priority, descending, then by name. Each is logged with its
// value at that priority: at info level when it is above the default, at debug level otherwise.
void Configuration::logParameters(const Configuration& configuration) {
  std::vector<ConfigParameter*> params;
  for (ParameterIterator it(configuration, true); it.get(); it.next()) {
    if (!isInternal(it.get())) params.push_back(it.get());
  }
  std::stable_sort(params.begin(), params.end(), [](ConfigParameter* a, ConfigParameter* b) {
    if (a->getPriority() != b->getPriority()) return a->getPriority() > b->getPriority();
    return nameLess(a, b);
  });
  for (ConfigParameter* p : params) {
    int priority = p->getPriority();
    logSrc().log(priority > 0 ? LogLevelInfo : LogLevelDebug, "%s=%s (%s)", p->getName(),
                 p->loggedValue(p->getValueStrAt(priority)).c_str(),
                 priorityName(*p, priority).str());
  }
}

// ---- comparison ----

void Configuration::valuesAtPriority(const Configuration& configuration, int priority,
                                     ValueMap& out) {
  // out is added to, not cleared; only parameters holding a value at exactly priority are entered.
  for (ParameterIterator it(configuration, true); it.get(); it.next()) {
    ConfigParameter* p = it.get();
    if (p->hasPriority(priority)) out.emplace(p->getName(), p->getValueStrAt(priority));
  }
}

// Lists a's parameters, children included, whose text differs from b's, for example "Log,Port".
// Parameters missing from b, and those only b has, are not listed.
String Configuration::differingParams(const Configuration& a, const Configuration& b) {
  DString names;
  for (ParameterIterator it(a, true); it.get(); it.next()) {
    if (!differs(*it.get(), b, nullptr)) continue;
    if (!names.empty()) names.append(",");
    names.append(it.get()->getName());
  }
  return String(names.str());
}

// Checks one direction only: parameters that only b has are not compared.
bool Configuration::sameValues(const Configuration& a, const Configuration& b) {
  for (ParameterIterator it(a, true); it.get(); it.next()) {
    if (differs(*it.get(), b, nullptr)) return false;
  }
  return true;
}

// Each differing parameter gets b's text in target, at a's highest priority. target.set also goes
// through target's aliases and children.
void Configuration::applyDifferences(Configuration& target, const Configuration& a,
                                     const Configuration& b) {
  for (ParameterIterator it(a, true); it.get(); it.next()) {
    const ConfigParameter* q = nullptr;
    ConfigParameter* p = it.get();
    if (differs(*p, b, &q)) target.set(p->getName(), q->getValueStr().get(), p->getPriority());
  }
}

// A target value already in store is kept, so explicit values win over expanded ones. Whatever
// expand returns, the alias entry is removed from store. Children are resolved after this group's
// aliases.
void Configuration::resolveAliases(const Configuration& configuration, ValueStore& store) {
  for (const auto& entry : configuration.aliases_) {
    const char* aliasName = entry.first.c_str();
    String value;
    if (!store.lookup(aliasName, value)) continue;
    ParameterAlias::ValueMap targets;
    entry.second->expand(aliasName, value.get(), targets);
    for (const auto& target : targets) {
      String held;
      if (!store.lookup(target.first.c_str(), held)) store.put(target.first.c_str(), target.second.get());
    }
    store.remove(aliasName);
  }
  for (Configuration* child : configuration.children_) resolveAliases(*child, store);
}

// ---- ParameterIterator ----

ParameterIterator::ParameterIterator(const Configuration& configuration, bool recursive)
    : current_(nullptr), recursive_(recursive) {
  // Starts at configuration's own list; with recursive set, its descendants follow.
  queue_.push_back(&configuration);
  enterNextGroup();
}

// Calling next at the end does nothing.
void ParameterIterator::next() {
  if (!current_) return;
  current_ = current_->getNext();
  if (!current_) enterNextGroup();
}

// A group's children are queued when the group is taken, so groups are visited breadth-first.
// Groups without parameters are skipped, and a null current_ after the queue empties marks the
// end.
void ParameterIterator::enterNextGroup() {
  current_ = nullptr;
  while (!queue_.empty()) {
    const Configuration* group = queue_.front();
    queue_.pop_front();
    if (recursive_) {
      for (Configuration* child : group->getChildren()) queue_.push_back(child);
    }
    current_ = group->getFirstParam();
    if (current_) return;
  }
}

}  // namespace plat
