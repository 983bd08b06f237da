// Writes the manual page plix3d(6) in roff, from the option table that
// --help is built from, so that the page and --help list the same options
// with the same words.
//
//   make_manpage VERSION [FILE]
//
// Without FILE the page goes to standard output. The page carries no date,
// so that the same sources always give the same page.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/options.hpp"

namespace {

// One line of text as roff input: backslashes escaped, a leading '.' or '\''
// kept from reading as a request, and a dash that starts a word (an option's
// "--" or a negative number) written as a minus sign, so that the page can
// be searched for and copied from; a hyphen inside a word stays a hyphen.
std::string roffText(std::string_view line) {
    std::string text;
    if (!line.empty() && (line.front() == '.' || line.front() == '\'')) text += "\\&";
    bool wordStart = true;
    for (const char c : line) {
        if (c == '\\') {
            text += "\\e";
        } else if (c == '-' && wordStart) {
            text += "\\-";
            continue;  // "--" is two minus signs
        } else {
            text += c;
        }
        wordStart = c == ' ' || c == '(' || c == '[' || c == '\'' || c == '"' || c == '=';
    }
    return text;
}

// Text with '\n' between its lines, one roff input line for each, which roff
// fills into paragraphs of its own width.
std::string roffLines(std::string_view lines) {
    std::string text;
    for (std::size_t end = lines.find('\n');; end = lines.find('\n')) {
        text += roffText(lines.substr(0, end));
        text += '\n';
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
    return text;
}

// A roff argument in double quotes (a quote inside is doubled).
std::string quotedArgument(std::string_view text) {
    std::string argument = "\"";
    for (const char c : roffText(text)) {
        argument += c;
        if (c == '"') argument += '"';
    }
    argument += '"';
    return argument;
}

// A heading of --help ("Window:") as a subsection title ("Window").
std::string_view headingTitle(std::string_view heading) {
    if (!heading.empty() && heading.back() == ':') heading.remove_suffix(1);
    return heading;
}

std::string manualPage(std::string_view version) {
    std::string page;
    page += ".TH PLIX3D 6 \"\" ";
    page += quotedArgument(std::string("plix3d ") + std::string(version));
    page += " \"Games\"\n";
    page += ".SH NAME\n";
    page += "plix3d \\- the oblique 3-D light-wall racer\n";
    page += ".SH SYNOPSIS\n";
    page += ".B plix3d\n";
    page += "[\\fIOPTIONS\\fR]\n";
    page += ".SH DESCRIPTION\n";
    page += roffLines(plix::helpIntroduction());
    page += ".SH OPTIONS\n";
    for (const plix::HelpSection& section : plix::helpSections()) {
        if (!section.title.empty()) {
            page += ".SS ";
            page += quotedArgument(headingTitle(section.title));
            page += '\n';
        }
        for (const plix::OptionHelp& option : section.options) {
            page += ".TP\n";
            page += "\\fB";
            page += roffText(option.name);
            page += "\\fR";
            if (!option.valueHint.empty()) {
                page += " \\fI";
                page += roffText(option.valueHint);
                page += "\\fR";
            }
            page += '\n';
            page += roffLines(option.help);
        }
    }
    page += ".SH KEYS\n";
    for (const plix::KeyHelpSection& section : plix::helpKeySections()) {
        page += ".SS ";
        page += quotedArgument(headingTitle(section.title));
        page += '\n';
        for (const plix::KeyHelp& row : section.keys) {
            page += ".TP\n\\fB";
            page += roffText(row.keys);
            page += "\\fR\n";
            page += roffLines(row.what);
        }
    }
    page += ".SH \"KEY NAMES\"\n";
    page += roffLines(plix::helpKeyNames());
    page += ".SH \"EXIT STATUS\"\n";
    page += roffLines(plix::helpExitStatus());
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_manpage VERSION [FILE]\n";
        return 2;
    }
    const std::string page = manualPage(argv[1]);
    if (argc == 2) {
        std::cout << page;
        return std::cout.flush() ? 0 : 1;
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << page;
    file.close();
    if (!file) {
        std::cerr << "make_manpage: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
