// Reading TeX as the macro check needs it: the control words of a text, the
// names a macro file defines, and the name lists kept under tex/.
#pragma once

#include <map>
#include <set>
#include <string>

namespace qtvtest {

// Every control word of a TeX text (backslash and letters; "@" counts as a
// letter between \makeatletter and \makeatother and in a file that makes it
// one with \catcode`\@=11), comments left out. Names keep their backslash.
std::set<std::string> controlwords(const std::string& tex);

// The names a TeX text defines: \def, \gdef, \edef, \xdef, \let, \font,
// \newcount, \newdimen, \newskip, \newbox, \newtoks, and \newif with its
// two switches.
std::set<std::string> definednames(const std::string& tex);

// The names of one of the lists under tex/: the first field of every line
// that starts with a backslash, mapped to the rest of its line when that holds
// no further name (empty otherwise).
std::map<std::string, std::string> namelist(const std::string& text);

}  // namespace qtvtest
