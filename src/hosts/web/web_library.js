// The page's side of the calls the game makes (web_page.hpp). Each one goes
// to the object the page handed in as Module.plixPage (web/page.js).
mergeInto(LibraryManager.library, {
    plix_page_now_ms: function() {
        return Module['plixPage'].now();
    },
    // Asynchronous under Asyncify (ASYNCIFY_IMPORTS): the page calls wakeUp
    // when the sleep is over.
    plix_page_sleep: function(millis) {
        return Asyncify.handleSleep(function(wakeUp) {
            Module['plixPage'].sleep(millis, wakeUp);
        });
    },
    plix_page_key_wait: function() {
        Module['plixPage'].keyWait();
    },
    plix_page_time_of_day: function() {
        var now = new Date();
        return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
               Math.floor(now.getMilliseconds() / 10);
    },
    plix_page_audio_rate: function() {
        return Module['plixPage'].audioRate();
    },
    plix_page_audio_push: function(samples, count) {
        Module['plixPage'].audioPush(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
    },
    plix_page_present: function(rgba) {
        Module['plixPage'].present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4));
    },
    plix_page_next_key: function() {
        return Module['plixPage'].nextKey();
    },
    plix_page_stage: function(stage) {
        Module['plixPage'].stage(stage);
    },
    plix_page_trace: function(line, length) {
        Module['plixPage'].trace(UTF8ToString(line, length));
    },
    plix_page_stopped: function(message) {
        Module['plixPage'].stopped(UTF8ToString(message));
    },
    plix_page_note: function(line) {
        Module['plixPage'].note(UTF8ToString(line));
    },
    // A copy: the run's memory may move when it grows.
    plix_page_record: function(bytes, count) {
        Module['plixPage'].record(HEAPU8.slice(bytes, bytes + count));
    },
    // A copy, as the recording's.
    plix_page_clip: function(bytes, count) {
        Module['plixPage'].clip(HEAPU8.slice(bytes, bytes + count));
    },
    plix_page_audio_drop: function() {
        Module['plixPage'].audioDrop();
    },
    // The replay viewer's (page_viewer.hpp).
    plix_page_viewer_next: function() {
        return Module['plixPage'].viewerNext();
    },
    plix_page_viewer_marks: function(endTick, roundTicks, rounds, crashTicks, crashes) {
        Module['plixPage'].viewerMarks(
            endTick, Array.from(HEAPU32.subarray(roundTicks >> 2, (roundTicks >> 2) + rounds)),
            Array.from(HEAPU32.subarray(crashTicks >> 2, (crashTicks >> 2) + crashes)));
    },
    plix_page_viewer_view: function(step, tick, round, level, speedPercent, flags, played, total,
                                    speed) {
        Module['plixPage'].viewerView({
            step: step, tick: tick, round: round, level: level, speedPercent: speedPercent,
            paused: (flags & 1) !== 0, seeking: (flags & 2) !== 0, atEnd: (flags & 4) !== 0,
            timelineShown: (flags & 8) !== 0, played: UTF8ToString(played),
            total: UTF8ToString(total), speed: UTF8ToString(speed),
        });
    },
});
