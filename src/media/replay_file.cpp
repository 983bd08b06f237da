/*
 * Turns the record of a run into lines of text and reads such text back into a Replay. The writing
 * functions are independent and make one line each, apart from replayHead, which makes the three
 * opening ones. Reading goes through a Parser that moves from stage to stage, first line, version,
 * start, events, end, and hands each line to the handler for its opening word. A handler answers
 * with nothing on success or with a message, to which parse adds the line number. Writer and
 * handler of a kind of line must agree on the order of its words, so change them together.
 */
#include "media/replay_file.hpp"

#include <charconv>

#include "machine/text_lines.hpp"
#include "shared/quoted.hpp"

namespace plix {

namespace {

// Indexed by the value of BreakConsumer, so the order must follow that enum. breakLine compares
// with the same two words spelled out.
constexpr std::string_view kConsumerNames[] = {"read", "entry"};
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// Indexed by the value of RunEnding in both directions: endingName looks a word up by value, and
// endLine turns the position of a matching word back into the value. A new ending needs its word
// at the same position.
constexpr std::string_view kEndingNames[] = {"ended", "fatal", "stopped", "idle"};

std::string number(std::uint64_t value) {
    return std::to_string(value);
}

// 16 lowercase hexadecimal digits, leading zeros kept.
std::string hex64(std::uint64_t value) {
    // 64 bits need at most 16 hexadecimal digits, so the conversion always fits and its error code
    // is not looked at.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    // to_chars writes no leading zeros, so the room it left unused is the number of zeros to put
    // in front: 0x1f fills 2 of the 16 places and gets 14 zeros.
    std::string text(static_cast<std::size_t>(digits + sizeof digits - end), '0');
    text.append(digits, end);
    return text;
}

// Splits at runs of blanks, so no word is ever empty, and a blank line gives no words. The words
// are views into `text` and last only as long as it does.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at])) ++at;
        // Only blanks were left; without this stop, trailing blanks would add an empty word.
        if (at == text.size()) break;
        std::size_t end = at;
        while (end < text.size() && !isBlank(text[end])) ++end;
        result.push_back(text.substr(at, end - at));
        at = end;
    }
    return result;
}

// The number must fill the whole of `digits` and fit the type: as std::uint8_t, "255" is taken,
// while "256", "12x" and the empty text give nothing.
template <typename Number>
std::optional<Number> parseNumber(std::string_view digits, int base = 10) {
    if (digits.empty()) return std::nullopt;
    // from_chars takes a minus sign for signed types; asking for a digit in front refuses "-5" as
    // a score.
    if (base == 10 && (digits.front() < '0' || digits.front() > '9')) return std::nullopt;
    Number value{};
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The inverse of replayKeyName. Names are tried first, so a name that itself holds a slash is not
// taken apart; otherwise "50/3" gives code 50 and scan 3, each from 0 to 255.
std::optional<Key> parseKeyName(std::string_view name) {
    if (const std::optional<Key> named = keyByName(name)) return named;
    const std::size_t slash = name.find('/');
    // The shortest CODE/SCAN is three characters, such as "0/0".
    if (name.size() < 3 || slash == std::string_view::npos) return std::nullopt;
    const auto code = parseNumber<std::uint8_t>(name.substr(0, slash));
    const auto scan = parseNumber<std::uint8_t>(name.substr(slash + 1));
    if (!code || !scan) return std::nullopt;
    return Key{*code, *scan};
}

// Reads one recording line by line, keeping what each kind of count
// reached so that a reordered or spliced file is refused where it breaks.
class Parser {
  public:
    explicit Parser(ReplayLimits limits) : limits_(limits) {}

    // Call it once per Parser: the result is moved out of replay_, and the stage and counters are
    // not set back.
    std::variant<Replay, ReplayError> parse(std::string_view text) {
        if (text.size() > limits_.fileBytes) {
            return ReplayError{
                0, limits_.fileBytes % kMiB == 0
                       ? "the recording is larger than the " +
                             recordingSizeText(limits_.fileBytes) + " a recording may hold"
                       : "the recording is larger than " + recordingSizeText(limits_.fileBytes) +
                             ", the most a recording may hold"};
        }
        std::optional<ReplayError> error;
        std::uint64_t lastLine = 0;
        forEachLine(text, limits_.lineBytes, [&](const TextLine& line) {
            if (line.tooLong) {
                error = ReplayError{line.number, "the line is longer than " +
                                                     number(limits_.lineBytes) +
                                                     " bytes, the most a line may hold"};
                return false;
            }
            if (std::optional<std::string> problem = takeLine(line.text, line.number)) {
                // A run killed while its last line was on the way leaves that
                // line cut short: the recording ends before it.
                if (!line.ended && stage_ == Stage::Events) return false;
                error = ReplayError{line.number, std::move(*problem)};
                return false;
            }
            // Moves only past accepted lines, so a last line dropped as cut short is not counted,
            // while blank and '#' lines are.
            lastLine = line.number;
            return true;
        });
        if (error) return std::move(*error);
        const std::uint64_t lineNumber = lastLine;
        // The header must be complete, but an end line is not required: a recording that stops
        // among its events is still returned.
        if (stage_ < Stage::Events) {
            const char* missing = stage_ == Stage::First     ? "the first line 'plix3d-replay 1'"
                                  : stage_ == Stage::Version ? "the version line"
                                                             : "the start line";
            return ReplayError{lineNumber, std::string("the recording ends before ") + missing};
        }
        replay_.lastLine = lineNumber;
        return std::move(replay_);
    }

  private:
    // In the order a recording goes through them; parse compares stages with <, so the order
    // matters.
    enum class Stage { First, Version, Start, Events, Ended };

    std::optional<std::string> takeLine(std::string_view raw, std::uint64_t lineNumber) {
        const std::vector<std::string_view> w = words(raw);
        // Tested before blank and '#' lines are skipped, so nothing at all may stand ahead of the
        // format line.
        if (stage_ == Stage::First) {
            stage_ = Stage::Version;
            if (w.size() == 2 && w[0] == kReplayFormatName && w[1] == kReplayFormatVersion) {
                return std::nullopt;
            }
            if (!w.empty() && w[0] == kReplayFormatName) {
                return "this program reads recordings of format 1, not " +
                       quoted(trimBlanks(raw.substr(kReplayFormatName.size())));
            }
            return "not a recording: the first line must be 'plix3d-replay 1', not " + quoted(raw);
        }
        // Such lines are passed over in every later stage, even after the end line. The test for
        // no words must come first, because front() needs one.
        if (w.empty() || w.front().front() == '#') return std::nullopt;
        if (stage_ == Stage::Ended)
            return "nothing may follow the end line (line " + number(replay_.endLine) + ")";
        const std::string_view name = w.front();
        if (stage_ == Stage::Version) {
            if (name != "version" || w.size() != 2) {
                return "expected 'version VERSION' after the first line, not " + quoted(raw);
            }
            replay_.version = w[1];
            stage_ = Stage::Start;
            return std::nullopt;
        }
        if (stage_ == Stage::Start) {
            if (name != "start")
                return "expected the start line after the version, not " + quoted(raw);
            // Taken from the raw line and not from the words, so that blanks inside the text stay
            // as they are. What the text says is not checked here.
            replay_.start = trimBlanks(raw.substr(name.size()));
            stage_ = Stage::Events;
            return std::nullopt;
        }
        if (name == "key") return keyLine(w, lineNumber);
        if (name == "break") return breakLine(w, lineNumber);
        if (name == "time") return timeLine(w, lineNumber);
        if (name == "round") return roundLine(w, lineNumber);
        if (name == "end") return endLine(w, lineNumber);
        return quoted(name) + " is not an event of a recording (key, break, time, round, end)";
    }

    // The numbers of `w` from `first` on, as `names` says; empty on success.
    std::optional<std::string> numbers(const std::vector<std::string_view>& w, std::size_t first,
                                       std::initializer_list<std::string_view> names,
                                       std::vector<std::uint64_t>& out) {
        // Rebuilds the expected form for the message: a time line with a word missing gives
        // "expected 'time CALL HUNDREDTHS TICK'". `w` must hold at least its first `first` words.
        std::string shape(w.front());
        for (std::size_t i = 1; i < first; ++i) {
            shape += ' ';
            shape += w[i];
        }
        for (const std::string_view n : names) {
            shape += ' ';
            shape += n;
        }
        // The exact count is settled here, so the indexing below stays inside `w`.
        if (w.size() != first + names.size()) return "expected '" + shape + "'";
        out.clear();
        std::size_t i = first;
        for (const std::string_view n : names) {
            const auto value = parseNumber<std::uint64_t>(w[i]);
            if (!value) return std::string(n) + " must be a whole number, not " + quoted(w[i]);
            out.push_back(*value);
            ++i;
        }
        return std::nullopt;
    }

    // Takes an event whose own checks passed, once its tick is in time order.
    std::optional<std::string> append(const ReplayEvent& event) {
        if (auto problem = tickInOrder(event.tick)) return problem;
        replay_.events.push_back(event);
        return std::nullopt;
    }

    // Ticks may repeat but not go back: after tick 120, another 120 passes and 119 is refused.
    // Events and the end line share this one order.
    std::optional<std::string> tickInOrder(std::uint64_t tick) {
        if (tick < lastTick_) {
            return "tick " + number(tick) + " comes after tick " + number(lastTick_) +
                   " above it; events must be in time order";
        }
        lastTick_ = tick;
        return std::nullopt;
    }

    // Key lines and breaks taken by a read share this count. It must rise but may skip: after call
    // 5, call 9 passes and a second 5 is refused.
    std::optional<std::string> readInOrder(std::uint64_t call) {
        if (call <= lastRead_) {
            return "Read key call " + number(call) + " comes after call " + number(lastRead_) +
                   " above it; calls must count up";
        }
        lastRead_ = call;
        return std::nullopt;
    }

    std::optional<std::string> keyLine(const std::vector<std::string_view>& w,
                                       std::uint64_t lineNumber) {
        if (w.size() != 5) return "expected 'key CALL KEY PRESSTICK TICK'";
        const std::optional<Key> key = parseKeyName(w[2]);
        if (!key) return quoted(w[2]) + " is not a key name or CODE/SCAN";
        std::vector<std::uint64_t> n;
        // The key is left out so that numbers() sees only numeric words after the event's name; n
        // then holds CALL, PRESSTICK and TICK in that order.
        std::vector<std::string_view> numeric{w[0], w[1], w[3], w[4]};
        if (auto problem = numbers(numeric, 1, {"CALL", "PRESSTICK", "TICK"}, n)) return problem;
        ReplayEvent event;
        event.kind = ReplayEvent::Kind::Key;
        event.index = n[0];
        event.key = *key;
        event.pressTick = n[1];
        event.tick = n[2];
        event.line = lineNumber;
        if (auto problem = readInOrder(event.index)) return problem;
        if (event.pressTick > event.tick) return "the key is read before it arrives";
        return append(event);
    }

    std::optional<std::string> breakLine(const std::vector<std::string_view>& w,
                                         std::uint64_t lineNumber) {
        if (w.size() != 5 || (w[2] != "read" && w[2] != "entry")) {
            return "expected 'break PRESSTICK read|entry CALL TICK'";
        }
        std::vector<std::uint64_t> n;
        std::vector<std::string_view> numeric{w[0], w[1], w[3], w[4]};
        if (auto problem = numbers(numeric, 1, {"PRESSTICK", "CALL", "TICK"}, n)) return problem;
        ReplayEvent event;
        event.kind = ReplayEvent::Kind::Break;
        // Here the press tick comes before the call, unlike on a key line, so n[0] and n[1] change
        // places.
        event.pressTick = n[0];
        event.consumer = w[2] == "read" ? BreakConsumer::ReadKey : BreakConsumer::QueueEntry;
        event.index = n[1];
        event.tick = n[2];
        event.line = lineNumber;
        // The two consumers count separately: a break taken by a read must follow the last Read
        // key call, one taken at a queue entry only the last such entry. So entry 1 may come after
        // call 7.
        if (event.consumer == BreakConsumer::ReadKey) {
            if (auto problem = readInOrder(event.index)) return problem;
        } else {
            if (event.index <= lastEntry_) {
                return "queue entry " + number(event.index) + " comes after entry " +
                       number(lastEntry_) + " above it; entries must count up";
            }
            lastEntry_ = event.index;
        }
        if (event.pressTick > event.tick) return "the break is taken before it arrives";
        return append(event);
    }

    std::optional<std::string> timeLine(const std::vector<std::string_view>& w,
                                        std::uint64_t lineNumber) {
        std::vector<std::uint64_t> n;
        if (auto problem = numbers(w, 1, {"CALL", "HUNDREDTHS", "TICK"}, n)) return problem;
        // Stricter than the other counts: the first call must be 1 and none may be skipped, so
        // call 2 can be followed only by call 3.
        if (n[0] != lastTime_ + 1) {
            return "Time of day call " + number(n[0]) + " should be call " + number(lastTime_ + 1) +
                   ": every call is recorded, in order";
        }
        // A day has 24 * 60 * 60 * 100 = 8640000 hundredths, so the last one taken is 8639999, or
        // 23:59:59.99.
        if (n[1] >= 24ULL * 60 * 60 * 100) {
            return "the time of day " + number(n[1]) + " is past midnight (8640000 hundredths)";
        }
        lastTime_ = n[0];
        ReplayEvent event;
        event.kind = ReplayEvent::Kind::Time;
        event.index = n[0];
        event.hundredths = static_cast<std::int64_t>(n[1]);
        event.tick = n[2];
        event.line = lineNumber;
        return append(event);
    }

    std::optional<std::string> roundLine(const std::vector<std::string_view>& w,
                                         std::uint64_t lineNumber) {
        std::vector<std::uint64_t> n;
        if (auto problem = numbers(w, 1, {"ROUND", "LEVEL", "WALL", "SEED", "TICK"}, n)) {
            return problem;
        }
        // Checked while still 64-bit unsigned, so that the casts to int below cannot change a
        // value. Round numbers need not rise; only the tick is held to an order.
        if (n[0] > 32767 || n[1] > 32767 || n[2] > 32767 || n[3] > 32767) {
            return "round " + number(n[0]) + " level " + number(n[1]) + " wall " + number(n[2]) +
                   " seed " + number(n[3]) + " is out of range (each at most 32767)";
        }
        ReplayEvent event;
        event.kind = ReplayEvent::Kind::Round;
        event.round = {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                       static_cast<int>(n[3])};
        event.tick = n[4];
        event.line = lineNumber;
        return append(event);
    }

    std::optional<std::string> endLine(const std::vector<std::string_view>& w,
                                       std::uint64_t lineNumber) {
        if (w.size() != 8) return "expected 'end ENDING YOU COMPUTER SCREEN READS PLAYS TICK'";
        EndCheckpoint end;
        bool known = false;
        for (std::size_t i = 0; i < std::size(kEndingNames); ++i) {
            if (w[1] == kEndingNames[i]) {
                // The position in the table is the enum's value.
                end.ending = static_cast<RunEnding>(i);
                known = true;
            }
        }
        if (!known) return quoted(w[1]) + " is not an ending (ended, fatal, stopped, idle)";
        // Reading as std::int16_t sets the upper limit of 32767, and parseNumber refuses a minus
        // sign, which sets the lower one of 0.
        const auto you = parseNumber<std::int16_t>(w[2]);
        const auto computer = parseNumber<std::int16_t>(w[3]);
        if (!you || !computer) return "the scores must be whole numbers from 0 to 32767";
        // The length is tested first because parseNumber alone would also take fewer digits; hex64
        // writes exactly 16.
        const auto screen = w[4].size() == 16 ? parseNumber<std::uint64_t>(w[4], 16) : std::nullopt;
        if (!screen)
            return "the screen checksum must be 16 hexadecimal digits, not " + quoted(w[4]);
        std::vector<std::uint64_t> n;
        std::vector<std::string_view> numeric{w[0], w[5], w[6], w[7]};
        if (auto problem = numbers(numeric, 1, {"READS", "PLAYS", "TICK"}, n)) return problem;
        // The total may be larger than the last call an event names, but not smaller: with a key
        // at call 12, READS must be 12 or more.
        if (n[0] < lastRead_) return "the end line counts fewer Read key calls than the events";
        if (auto problem = tickInOrder(n[2])) return problem;
        end.playerScore = *you;
        end.computerScore = *computer;
        end.screenChecksum = *screen;
        end.reads = n[0];
        end.plays = n[1];
        replay_.end = end;
        replay_.endLine = lineNumber;
        replay_.endTick = n[2];
        // Set only once every check has passed, so an end line that fails because it was cut short
        // leaves the stage at Events, and parse drops it as it does a cut event.
        stage_ = Stage::Ended;
        return std::nullopt;
    }

    ReplayLimits limits_;
    Stage stage_ = Stage::First;
    // Filled in as lines are accepted and handed over by parse.
    Replay replay_;
    // The first tick may be 0, since equal ticks pass.
    std::uint64_t lastTick_ = 0;
    // Starting from 0 makes 1 the lowest call or entry number the strict comparisons accept; the
    // same holds for lastEntry_.
    std::uint64_t lastRead_ = 0;
    std::uint64_t lastEntry_ = 0;
    std::uint64_t lastTime_ = 0;
};

}  // namespace

// Whole mebibytes are shortened, anything else is given exactly: 3145728 gives "3 MiB" and 1500000
// gives "1500000 bytes".
std::string recordingSizeText(std::uint64_t bytes) {
    return bytes % kMiB == 0 ? number(bytes / kMiB) + " MiB" : number(bytes) + " bytes";
}

// The index is not checked, so `ending` must be one of the enum's values. The view is of a
// constant and stays valid.
std::string_view endingName(RunEnding ending) {
    return kEndingNames[static_cast<std::size_t>(ending)];
}

std::string replayKeyName(Key key) {
    // A name stands only for the very key it names: '2' is code 50 and scan 0.
    std::string name = keyName(key);
    // Looking the name up again proves that parseKeyName will give back this same key; if it would
    // not, the code and scan are written instead.
    if (!name.empty() && keyByName(name) == key) return name;
    name = number(key.code);
    name += '/';
    name += number(key.scan);
    return name;
}

// Each case writes its own words in the order the parser's handler reads them, and the tick all
// kinds end with is added after the switch. Noon as the first time call at tick 57 gives "time 1
// 4320000 57". No line end is added, and the event's own line number is not written.
std::string replayLine(const ReplayEvent& event) {
    std::string text;
    switch (event.kind) {
        case ReplayEvent::Kind::Key:
            text = "key " + number(event.index);
            text += ' ';
            text += replayKeyName(event.key);
            text += ' ';
            text += number(event.pressTick);
            break;
        case ReplayEvent::Kind::Break:
            text = "break " + number(event.pressTick);
            text += ' ';
            text += kConsumerNames[static_cast<std::size_t>(event.consumer)];
            text += ' ';
            text += number(event.index);
            break;
        case ReplayEvent::Kind::Time:
            text = "time " + number(event.index);
            text += ' ';
            // The value must not be negative: the cast would make it a huge number, which timeLine
            // refuses on reading.
            text += number(static_cast<std::uint64_t>(event.hundredths));
            break;
        case ReplayEvent::Kind::Round:
            text = "round " + number(static_cast<std::uint64_t>(event.round.round));
            for (const int value : {event.round.level, event.round.wallHeight, event.round.seed}) {
                text += ' ';
                text += number(static_cast<std::uint64_t>(value));
            }
            break;
    }
    text += ' ';
    text += number(event.tick);
    return text;
}

// The tick is passed separately and written last. As with replayLine, the caller adds the line
// end.
std::string replayEndLine(const EndCheckpoint& end, std::uint64_t tick) {
    std::string text = "end ";
    text += endingName(end.ending);
    for (const int score : {end.playerScore, end.computerScore}) {
        text += ' ';
        // endLine takes no minus sign, so a negative score is written as 0 and reads back as 0.
        text += number(static_cast<std::uint64_t>(score < 0 ? 0 : score));
    }
    text += ' ';
    text += hex64(end.screenChecksum);
    for (const std::uint64_t value : {end.reads, end.plays, tick}) {
        text += ' ';
        text += number(value);
    }
    return text;
}

// Unlike the other writers this one ends its text with a line end, so events can follow directly.
// The version must be a single word, since the parser wants exactly two on that line, and the
// start text must not contain a line break.
std::string replayHead(const ReplayHeader& header) {
    std::string text(kReplayFirstLine);
    text += "\nversion ";
    // The version line always names one.
    text += header.version.empty() ? std::string("unknown") : header.version;
    text += "\nstart ";
    text += header.start;
    text += '\n';
    return text;
}

// A fresh Parser for each text, so that no stage or count carries over from one recording to the
// next.
std::variant<Replay, ReplayError> parseReplay(std::string_view text, ReplayLimits limits) {
    return Parser(limits).parse(text);
}

}  // namespace plix
