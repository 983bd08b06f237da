/*
 * Checks how an option's kind and its bar-separated values become the list of words it accepts,
 * and whether it takes a value.
 */
#include "shared/option_description.hpp"

#include <gtest/gtest.h>

namespace plix {
namespace {

TEST(OptionDescription, ChoicesAreTheWordsOfItsValues) {
    // Order counts: "a|b|c" must give a, b, c. For a number or a file the placeholder N or FILE
    // must not come back as a choice.
    const struct {
        OptionDescription option;
        std::vector<std::string_view> words;
    } cases[] = {
        {{.name = "--aspect", .kind = OptionKind::Choice, .values = "classic|square"},
         {"classic", "square"}},
        {{.name = "--x", .kind = OptionKind::Choice, .values = "a|b|c"}, {"a", "b", "c"}},
        {{.name = "--x", .kind = OptionKind::Choice, .values = "only"}, {"only"}},
        // A yes-or-no value and a switch (as a setting) are yes or no.
        {{.name = "--pause", .kind = OptionKind::YesNo, .values = "yes|no"}, {"yes", "no"}},
        {{.name = "--fullscreen"}, {"yes", "no"}},
        {{.name = "--scale", .kind = OptionKind::Number, .values = "N", .low = 1, .high = 16}, {}},
        {{.name = "--trace", .kind = OptionKind::File, .values = "FILE"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.option.choices(), c.words) << c.option.name;
        // A switch has the choices yes and no but takes no value, so having choices does not imply
        // takesValue().
        EXPECT_EQ(c.option.takesValue(), c.option.kind != OptionKind::Switch);
    }
}

}  // namespace
}  // namespace plix
