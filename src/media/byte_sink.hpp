// Where an encoder's bytes go: a file, a pipe, a terminal, a buffer in a
// test. The encoders only produce bytes; whoever made the sink decides what
// becomes of them and reports what could not be written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace plix {

class ByteSink {
  public:
    // Appends `bytes`. A sink that has failed keeps its first failure and
    // takes nothing more; the writer goes on as if all were well, and the
    // sink's owner reports the failure once, at the end of the run.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    // Whether bytes already written can be rewritten in place: a file can,
    // a pipe or a terminal cannot.
    virtual bool canRewrite() const = 0;
    // Rewrites written bytes from `offset` (counted from the first byte this
    // sink took), for a header whose sizes are known only at the end.
    virtual void rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Hands what is held back on to the file now, for whoever follows it.
    virtual void flush() = 0;
    // The writer stopped before all it had was written (a format's largest
    // size): what was written is whole and valid, but not everything. `why`
    // says what is missing, in words fit for one error line.
    virtual void endShort(std::string_view why) = 0;

  protected:
    ~ByteSink() = default;
};

inline void writeText(ByteSink& sink, std::string_view text) {
    sink.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace plix
