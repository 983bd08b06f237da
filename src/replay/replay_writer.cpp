/*
 * Turns what a run reports into lines of text, all of which pass through line(), where the size
 * limit, the line count and the flushing are decided. Arrivals of keys and breaks write nothing:
 * their ticks wait in memory until the key is read or the break taken, so that one line can hold
 * both moments. The head is flushed at once, before any event.
 */
#include "replay/replay_writer.hpp"

#include <algorithm>

namespace plix {

namespace {

std::string fullLine(std::uint64_t largestBytes) {
    return "# the recording stops here: it reached the " + recordingSizeText(largestBytes) +
           " a recording may hold\n";
}

}  // namespace

ReplayWriter::ReplayWriter(ByteSink& sink, const ReplayHeader& header, std::uint64_t largestBytes)
    : sink_(sink), largestBytes_(largestBytes), closing_(fullLine(largestBytes)) {
    const std::string head = replayHead(header);
    writeText(sink_, head);
    written_ = head.size();
    // The head's lines count too, so that fullAtLine() gives a line number in the whole file.
    lines_ = static_cast<std::uint64_t>(std::count(head.begin(), head.end(), '\n'));
    sink_.flush();
}

void ReplayWriter::keyArrived(Key, std::uint64_t tick) {
    pressTicks_.push_back(tick);
}

void ReplayWriter::breakArrived(std::uint64_t tick) {
    // A second break before the first is taken changes nothing.
    if (!breakTick_) breakTick_ = tick;
}

void ReplayWriter::keyRead(std::uint64_t call, Key key, std::uint64_t tick) {
    ReplayEvent event;
    event.kind = ReplayEvent::Kind::Key;
    event.index = call;
    event.key = key;
    event.pressTick = tick;
    if (!pressTicks_.empty()) {
        // Arrivals pair with reads in order, oldest first. The press is never put later than the
        // read, and a key with no noted arrival takes the tick of its read.
        event.pressTick = std::min(pressTicks_.front(), tick);
        pressTicks_.pop_front();
    }
    event.tick = tick;
    line(replayLine(event), tick, false);
}

void ReplayWriter::breakTaken(BreakConsumer by, std::uint64_t index, std::uint64_t tick) {
    ReplayEvent event;
    event.kind = ReplayEvent::Kind::Break;
    event.consumer = by;
    event.index = index;
    event.pressTick = breakTick_ ? std::min(*breakTick_, tick) : tick;
    event.tick = tick;
    // Emptied so that the next break to arrive is noted with its own tick.
    breakTick_.reset();
    line(replayLine(event), tick, false);
}

void ReplayWriter::timeOfDayRead(std::uint64_t call, std::int64_t hundredths, std::uint64_t tick) {
    ReplayEvent event;
    event.kind = ReplayEvent::Kind::Time;
    event.index = call;
    event.hundredths = hundredths;
    event.tick = tick;
    line(replayLine(event), tick, false);
}

void ReplayWriter::roundSetUp(const RoundCheckpoint& checkpoint, std::uint64_t tick) {
    ReplayEvent event;
    event.kind = ReplayEvent::Kind::Round;
    event.round = checkpoint;
    event.tick = tick;
    line(replayLine(event), tick, true);
}

void ReplayWriter::runEnded(const EndCheckpoint& checkpoint, std::uint64_t tick) {
    line(replayEndLine(checkpoint, tick), tick, true);
}

void ReplayWriter::readKeyStarts(std::uint64_t, std::uint64_t tick) {
    // A run waiting at a key read may produce no lines for a long time, so the lines held back get
    // their chance to go out here; with none held back there is nothing to flush.
    if (heldBack_ && tick - lastFlushTick_ >= kFlushTicks) {
        sink_.flush();
        lastFlushTick_ = tick;
        heldBack_ = false;
    }
}

void ReplayWriter::line(const std::string& text, std::uint64_t tick, bool flushNow) {
    if (fullAtLine_) return;
    // Room for this line and, after it, the closing comment.
    if (written_ + text.size() + 1 + closing_.size() > largestBytes_) {
        writeText(sink_, closing_);
        written_ += closing_.size();
        // The number is that of the comment's own line; once set, it also turns away every later
        // line at the top.
        fullAtLine_ = ++lines_;
        sink_.flush();
        heldBack_ = false;
        return;
    }
    writeText(sink_, text);
    writeText(sink_, "\n");
    written_ += text.size() + 1;
    ++lines_;
    heldBack_ = true;
    if (flushNow || tick - lastFlushTick_ >= kFlushTicks) {
        sink_.flush();
        lastFlushTick_ = tick;
        heldBack_ = false;
    }
}

}  // namespace plix
