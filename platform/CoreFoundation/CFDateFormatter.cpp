// The stand-in's date patterns, per language and style, and the pattern
// renderer.
//
// Patterns (date | time; a date and a time are joined as shown):
//
//   lang  style   date                      time          joined
//   en    short   M/d/yy                    h:mm a        {date}, {time}
//         medium  MMM d, y                  h:mm:ss a     {date}, {time}
//         long    MMMM d, y                 h:mm:ss a z   {date} 'at' {time}
//   de    short   dd.MM.yy                  HH:mm         {date}, {time}
//         medium  dd.MM.y                   HH:mm:ss      {date}, {time}
//         long    d. MMMM y                 HH:mm:ss z    {date} 'um' {time}
//   es    short   d/M/yy                    H:mm          {date}, {time}
//         medium  d MMM y                   H:mm:ss       {date}, {time}
//         long    d 'de' MMMM 'de' y        H:mm:ss z     {date}, {time}
//   fr    short   dd/MM/y                   HH:mm         {date} {time}
//         medium  d MMM y                   HH:mm:ss      {date} {time}
//         long    d MMMM y                  HH:mm:ss z    {date} 'à' {time}
//   pt    short   dd/MM/y                   HH:mm         {date} {time}
//         medium  d 'de' MMM 'de' y         HH:mm:ss      {date} {time}
//         long    d 'de' MMMM 'de' y        HH:mm:ss z    {date} 'às' {time}
//
// The full style uses the long patterns. The joining rule of a pair is that
// of the longer of its two styles.
#include "CoreFoundation/CFDateFormatter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CoreFoundation/CFDateTimeInternal.h"
#include "CoreFoundation/CFInternal.h"

const CFStringRef kCFDateFormatterTimeZone = CFSTR("kCFDateFormatterTimeZoneKey");

namespace {

struct LanguagePatterns {
  const char* language;
  const char* date[3];  // short, medium, long
  const char* time[3];
  const char* join[3];  // between date and time, by the longer style
  const char* monthsShort[12];
  const char* months[12];
};

const LanguagePatterns kPatterns[] = {
    {"en",
     {"M/d/yy", "MMM d, y", "MMMM d, y"},
     {"h:mm a", "h:mm:ss a", "h:mm:ss a z"},
     {", ", ", ", " 'at' "},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
      "November", "December"}},
    {"de",
     {"dd.MM.yy", "dd.MM.y", "d. MMMM y"},
     {"HH:mm", "HH:mm:ss", "HH:mm:ss z"},
     {", ", ", ", " 'um' "},
     {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."},
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
      "Dezember"}},
    {"es",
     {"d/M/yy", "d MMM y", "d 'de' MMMM 'de' y"},
     {"H:mm", "H:mm:ss", "H:mm:ss z"},
     {", ", ", ", ", "},
     {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
     {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
      "noviembre", "diciembre"}},
    {"fr",
     {"dd/MM/y", "d MMM y", "d MMMM y"},
     {"HH:mm", "HH:mm:ss", "HH:mm:ss z"},
     {" ", " ", " 'à' "},
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
     {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre",
      "novembre", "décembre"}},
    {"pt",
     {"dd/MM/y", "d 'de' MMM 'de' y", "d 'de' MMMM 'de' y"},
     {"HH:mm", "HH:mm:ss", "HH:mm:ss z"},
     {" ", " ", " 'às' "},
     {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
     {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro",
      "novembro", "dezembro"}},
};

const LanguagePatterns& patternsFor(CFLocaleRef locale) {
  if (locale) {
    const std::string& id = cfstandin::textOf(CFLocaleGetIdentifier(locale));
    std::string language = id.substr(0, id.find_first_of("_-.@"));
    for (const LanguagePatterns& p : kPatterns)
      if (language == p.language) return p;
  }
  return kPatterns[0];
}

// Style 1-4 as an index into the pattern rows (full uses long).
int row(CFDateFormatterStyle style) { return style >= kCFDateFormatterLongStyle ? 2 : int(style) - 1; }

}  // namespace

struct __CFDateFormatter : cfstandin::Object {
  const LanguagePatterns* patterns;
  CFStringRef format;  // owned
  CFTimeZoneRef zone;  // retained

  __CFDateFormatter(const LanguagePatterns* p, const std::string& f)
      : Object(&cfstandin::deleteObject<__CFDateFormatter>),
        patterns(p),
        format(CFStringCreateWithCString(nullptr, f.c_str(), kCFStringEncodingUTF8)),
        zone(CFTimeZoneCopyDefault()) {}
  ~__CFDateFormatter() {
    CFRelease(format);
    CFRelease(zone);
  }
};

CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle) {
  if (dateStyle < 0 || dateStyle > 4 || timeStyle < 0 || timeStyle > 4) return nullptr;
  const LanguagePatterns& p = patternsFor(locale);
  std::string format;
  if (dateStyle && timeStyle) {
    int longer = row(dateStyle > timeStyle ? dateStyle : timeStyle);
    format = std::string(p.date[row(dateStyle)]) + p.join[longer] + p.time[row(timeStyle)];
  } else if (dateStyle) {
    format = p.date[row(dateStyle)];
  } else if (timeStyle) {
    format = p.time[row(timeStyle)];
  }
  return new __CFDateFormatter(&p, format);
}

CFStringRef CFDateFormatterGetFormat(CFDateFormatterRef formatter) { return formatter->format; }

void CFDateFormatterSetFormat(CFDateFormatterRef formatter, CFStringRef formatString) {
  CFStringRef copy = CFStringCreateWithCString(nullptr, cfstandin::textOf(formatString).c_str(), kCFStringEncodingUTF8);
  CFRelease(formatter->format);
  formatter->format = copy;
}

void CFDateFormatterSetProperty(CFDateFormatterRef formatter, CFStringRef key, CFTypeRef value) {
  if (!key || cfstandin::textOf(key) != cfstandin::textOf(kCFDateFormatterTimeZone) || !value) return;
  CFRetain(value);
  CFRelease(formatter->zone);
  formatter->zone = static_cast<CFTimeZoneRef>(value);
}

namespace {

struct Fields {
  int64_t year;
  int month, day, hour, minute, second;
  std::string zoneName;
};

void number(std::string& out, int64_t value, int width) {
  char buf[32];
  snprintf(buf, sizeof(buf), "%0*lld", width, static_cast<long long>(value));
  out += buf;
}

// Appends the field of a run of count letters c.
void field(std::string& out, char c, int count, const Fields& f, const LanguagePatterns& p) {
  switch (c) {
    case 'y':
      if (count == 2) number(out, ((f.year % 100) + 100) % 100, 2);
      else number(out, f.year, count);
      break;
    case 'M':
      if (count >= 4) out += p.months[f.month - 1];
      else if (count == 3) out += p.monthsShort[f.month - 1];
      else number(out, f.month, count);
      break;
    case 'd': number(out, f.day, count); break;
    case 'H': number(out, f.hour, count); break;
    case 'h': number(out, f.hour % 12 == 0 ? 12 : f.hour % 12, count); break;
    case 'm': number(out, f.minute, count); break;
    case 's': number(out, f.second, count); break;
    case 'a': out += f.hour < 12 ? "AM" : "PM"; break;
    case 'z': out += f.zoneName; break;
    default: out.append(count, c); break;
  }
}

std::string render(const std::string& pattern, const Fields& f, const LanguagePatterns& p) {
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '\'') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      // Quoted text up to the next lone quote; '' inside stands for a quote.
      for (++i; i < pattern.size(); ++i) {
        if (pattern[i] != '\'') {
          out += pattern[i];
        } else if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
          out += '\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      field(out, c, int(j - i), f, p);
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace

CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef, CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at) {
  Fields f;
  long offset = cfstandin::zoneOffsetAt(formatter->zone, at, &f.zoneName);
  int64_t local = int64_t(std::floor(at + kCFAbsoluteTimeIntervalSince1970)) + offset;
  int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  int64_t secs = local - days * 86400;
  cfstandin::civilFromDays(days, f.year, f.month, f.day);
  f.hour = int(secs / 3600);
  f.minute = int(secs / 60 % 60);
  f.second = int(secs % 60);
  std::string text = render(cfstandin::textOf(formatter->format), f, *formatter->patterns);
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}
