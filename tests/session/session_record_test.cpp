/*
 * Checks the text format of session records from both ends, and the file fingerprints that records
 * carry. One test sends events through SessionRecordWriter, compares part of the text, and parses
 * it back into tapes of readings, keys and file openings. The tables then give parseSessionRecord
 * whole records, good and bad, and look for the line number or wording in the RecordError. The
 * tests of loadSessionRecord cover reading from a file, where the input may be endless or cut at
 * any byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "session/file_fingerprint.h"
#include "session/session_record.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

// Returns the text that a writer produces for the given events, after a fixed header. The
// parameter is a plain function pointer, so a lambda passed here cannot capture anything. The
// stream's position after the last event gives the length to read back.
std::string written(void (*events)(SessionRecordWriter&)) {
    const testing::ScratchFile scratch;
    std::FILE* file = scratch.get();
    SessionRecordWriter writer(file);
    writer.header(OplCore::Mame, 34200.25);
    events(writer);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    return text;
}

// Every reading of a tape, decoded as a replay does when no wait moves the current time on.
std::vector<double> readingsOf(ReadingTape tape) {
    std::vector<double> readings;
    // A step in the record counts from the current time, so each decoded reading has to become the
    // current time for the next: from 0, '+12345' gives 0.012345, and '+1' after it 0.012346. The
    // tape is a copy, which leaves the caller's unread.
    double current = 0;
    while (const std::optional<double> reading = tape.next(current)) readings.push_back(current = *reading);
    return readings;
}

TEST(SessionRecord, WhatTheWriterWritesReadsBackExactly) {
    // Readings as a window takes them: whole microseconds, several between two input calls.
    const std::vector<double> readings = {0,         0,   0.012345, 0.012346, 0.012347, 0.012348, 0.01,
                                          0.1 + 0.2, 0.3, 2.5,      2.5,      2.5,      1e-300,   86400.000001};
    // The lambda cannot capture the list above, so it spells out the same fourteen values in two
    // groups; change both together.
    const std::string text = written([](SessionRecordWriter& writer) {
        double current = 0;
        for (const double reading : {0.0, 0.0, 0.012345, 0.012346, 0.012347, 0.012348}) {
            writer.reading(reading, current);
            current = reading;
        }
        // Closes the line of readings without writing a line of its own: the readings after it
        // start the second 't' line in the expected text.
        writer.inputCall();
        // Earlier than the current time; not whole microseconds (0.1 + 0.2 is not 0.3).
        for (const double reading : {0.01, 0.1 + 0.2, 0.3, 2.5, 2.5, 2.5, 1e-300, 86400.000001}) {
            writer.reading(reading, current);
            current = reading;
        }
        writer.key(7, "x");
        writer.key(7, extendedKey(scan::left));
        writer.key(9, extendedKey(15));  // shift+tab has no name
        writer.key(9, Key(1, '\r'));
        // The name holds a space, a backslash and a line feed, which must survive a format of one
        // event per line, and the size does not fit in 32 bits.
        writer.file("a b\\c\n.bmp", {5'000'000'000, 0x9f3a51c2u});
        writer.traceReading(1e-300, 0);
        writer.traceReading(0.5, 0.5);
        writer.stop(12);
        writer.traceReading(0.5, 0.5);
        writer.end(1);
    });
    // Readings are written as steps in microseconds where that is exact. From 0.012348 back to
    // 0.01 is -2348, but 0.30000000000000004 is no whole microsecond and stands in full. The 0.3
    // after it is '+0', not '=': a step starts from the current time rounded to microseconds,
    // while '=' repeats the very same double. In the same way 1e-300 counts as 0 for the last
    // step, +86400000001.
    EXPECT_EQ(text.substr(0, text.find("key")),
              "froze-record 2\nopl mame\nstart 34200.25\nt =*2 +12345 +1*3\n"
              "t -2348 0.30000000000000004 +0 +2200000 =*2 1e-300 +86400000001\n");

    const SessionRecord record = parseSessionRecord(text);
    EXPECT_EQ(record.version, 2);
    EXPECT_EQ(record.opl, OplCore::Mame);
    EXPECT_EQ(record.startTimeOfDay, 34200.25);
    EXPECT_EQ(record.readings.count(), readings.size());
    EXPECT_EQ(readingsOf(record.readings), readings);
    // The two later trace readings equalled the current time when written, so the record says only
    // "same as current". readingsOf has no waits that move the time to 0.5, so they decode to the
    // 1e-300 before them.
    EXPECT_EQ(readingsOf(record.traceReadings), (std::vector<double>{1e-300, 1e-300, 1e-300}));
    // take() moves the tape on, so it works on a copy of the one in the const record. nextCall()
    // only looks at the call number of the key that take() will return.
    KeyTape keys = record.keys;
    std::vector<std::pair<std::uint64_t, Key>> taken;
    while (const std::optional<std::uint64_t> call = keys.nextCall()) taken.emplace_back(*call, keys.take());
    EXPECT_EQ(taken, (std::vector<std::pair<std::uint64_t, Key>>{
                         {7, "x"}, {7, extendedKey(scan::left)}, {9, extendedKey(15)}, {9, "\r"}}));
    FileTape files = record.files;
    EXPECT_EQ(files.nextOpening("a b\\c\n.bmp"), (FileFingerprint{5'000'000'000, 0x9f3a51c2u}));
    // Each recorded opening is handed out once; a second opening of the same name finds nothing.
    EXPECT_EQ(files.nextOpening("a b\\c\n.bmp"), std::nullopt);
    EXPECT_EQ(record.stop, 12u);
    EXPECT_EQ(record.endStatus, 1);
}

TEST(SessionRecord, ARecordOfTheFirstVersionStillReads) {
    const SessionRecord record =
        parseSessionRecord("froze-record 1\nopl nuked\nstart 43200\nt\nt 0.25\nd\nkey 2 x\nt 0.3\nstop 3\nend 0\n");
    EXPECT_EQ(record.version, 1);
    // A bare 't' in version 1 means the current time, here still 0. The 'd' line goes to the trace
    // readings and is not among these three.
    EXPECT_EQ(readingsOf(record.readings), (std::vector<double>{0, 0.25, 0.3}));
    EXPECT_EQ(record.traceReadings.count(), 1u);
    EXPECT_EQ(record.keys.nextCall(), 2u);
    EXPECT_EQ(record.stop, 3u);
    // The second version's words are not the first's.
    for (const char* line : {"t +5\n", "t =\n", "t 1 2\n", "d =*2\n"})
        EXPECT_THROW(parseSessionRecord(std::string("froze-record 1\nopl nuked\nstart 0\n") + line), RecordError)
            << line;
}

TEST(SessionRecord, ABadRecordIsRefusedNamingTheProblem) {
    const std::string header = "froze-record 2\nopl nuked\nstart 43200\n";
    const std::string oldHeader = "froze-record 1\nopl nuked\nstart 43200\n";
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"", "not a session record"},
        {"RIFF\x10\0\0\0WAVE", "not a session record"},
        {"froze-record\n", "not a session record"},
        {"froze-record 3\nopl nuked\nstart 0\n", "'3' is not known: this froze replays versions 1 to 2"},
        {"froze-record 01\nopl nuked\nstart 0\n", "'01' is not known"},
        {"froze-record +1\nopl nuked\nstart 0\n", "'+1' is not known"},
        {"froze-record 1 \nopl nuked\nstart 0\n", "'1 ' is not known"},
        {"froze-record one\n", "'one' is not known"},
        {header + "t 1.5\nt 1.", "cut in the middle of line 5"},
        {"froze-record 1", "cut in the middle of line 1"},
        {"froze-record 1\nopl adlib\nstart 0\n", "line 2: expected 'opl nuked'"},
        {"froze-record 1\nopl nuked\nt\n", "line 3: expected 'start SECONDS'"},
        {"froze-record 2\n", "line 2: missing: expected 'opl nuked'"},
        {"froze-record 2\nopl nuked\n", "line 3: missing: expected 'start SECONDS' with SECONDS from 0 to below 86401"},
        {"froze-record 1\nopl nuked\nstart 86401\n", "line 3"},
        {"froze-record 1\nopl nuked\nstart -0\n", "line 3"},
        {"froze-record 1\nopl nuked\nstart 043200\n", "line 3"},
        {"froze-record 1\nopl nuked\nstart 43200.50\n", "line 3"},
        {"froze-record 1\nopl nuked\nstart 4.32e4\n", "line 3"},
        {header + "\n", "line 4: unknown event ''"},
        {header + "mouse 1 2\n", "line 4: unknown event 'mouse'"},
        {oldHeader + "t x\n", "line 4: expected 't' or 't SECONDS'"},
        {header + "t x\n", "line 4: expected 't' followed by readings"},
        {oldHeader + "t -0\n", "line 4"},
        {oldHeader + "t -1\n", "line 4"},
        {oldHeader + "t 00.5\n", "line 4"},
        {oldHeader + "t .5\n", "line 4"},
        {oldHeader + "t 5.\n", "line 4"},
        {oldHeader + "t 5E-1\n", "line 4"},
        {header + "t -0\n", "line 4"},
        {header + "t +05\n", "line 4"},
        {header + "t +5 \n", "line 4"},
        {header + "t +5  +6\n", "line 4"},
        {header + "t =*1\n", "line 4"},
        {header + "t =*0\n", "line 4"},
        {header + "t 5*2\n", "line 4"},
        {header + "t +1000000000000001\n", "line 4"},
        {header + "t inf\n", "line 4"},
        {header + "t 1e10\n", "line 4"},
        {oldHeader + "t 1 2\n", "line 4"},
        {header + "d nan\n", "line 4"},
        {header + "key 0 x\n", "line 4: expected 'key CALL TOKEN'"},
        {header + "key 3\n", "line 4: expected 'key CALL TOKEN'"},
        {header + "key 3 shift\n", "line 4: unknown key 'shift'"},
        {header + "key 3 chr:256\n", "line 4: unknown key"},
        {header + "key 3 chr:32\n", "line 4: unknown key"},  // written 'space'
        {header + "key 03 x\n", "line 4: expected 'key CALL TOKEN'"},
        {header + "key 5 x\nkey 4 y\n", "line 5: input call 4 comes after call 5"},
        {header + "file 10 1234567 froze.bmp\n", "line 4: expected 'file SIZE CRC32 NAME'"},
        {header + "file -1 12345678 froze.bmp\n", "line 4"},
        {header + "file 10 12345678 bad\\q\n", "line 4"},
        {header + "file 10 1234567A froze.bmp\n", "line 4"},
        {header + "file 010 12345678 froze.bmp\n", "line 4"},
        {header + "file 10 12345678 fro\x1b[2Jze.bmp\n", "line 4"},
        {header + "file 10 12345678 tab\there\n", "line 4"},
        {header + "file 10 12345678 a\\x41\n", "line 4"},
        {header + "file 10 12345678 a\\x1B\n", "line 4"},
        {header + "file 10 12345678 a\\x1\n", "line 4"},
        {header + "key 5 x\nstop 4\n", "line 5: the session stops before input call 5"},
        {header + "stop 4\nt\n", "line 5: only trace readings and 'end' may follow"},
        {header + "stop 4 5\n", "line 4: expected 'stop CALL'"},
        {header + "end 0\nd\n", "line 5: nothing may follow the 'end' line"},
        {header + "end 256\n", "line 4: expected 'end STATUS'"},
        {header + "end -0\n", "line 4: expected 'end STATUS'"},
        {header + std::string(70000, 't') + "\n", "line 4: longer than 64 KiB"},
    };
    for (const auto& c : cases) {
        try {
            parseSessionRecord(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RecordError& error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos)
                << "record: " << c.text << "\nmessage: " << error.what();
        }
    }
}

TEST(SessionRecord, EveryNumberReadsOnlyInTheOneFormTheWriterWritesAndUpToItsLimit) {
    // The two ways to write a time end at the same limit: a step of 1000000000000000 microseconds
    // is 1e+09 seconds. Repeats and call numbers go up to 2^64 - 1, file sizes only to 2^63 - 1. A
    // repeat that large is accepted, so the parser has to keep it as a count and cannot unroll it
    // into readings.
    const std::string header = "froze-record 2\nopl nuked\nstart 43200\n";
    const std::string oldHeader = "froze-record 1\nopl nuked\nstart 43200\n";
    // Seconds are the shortest text of their double, so each value has one spelling.
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {header + "t 1\n", true},
        {header + "t 1.0\n", false},
        {header + "t 1.5\n", true},
        {header + "t 1.50\n", false},
        {header + "t 100\n", true},
        {header + "t 1e+2\n", false},
        {header + "t 1e2\n", false},
        {header + "t 1e+09\n", true},  // the longest time, shorter so than in digits
        {header + "t 1e09\n", false},
        {header + "t 1000000000\n", false},
        {header + "t 1000000000.0000001\n", false},  // the double after it
        {header + "t 0\n", true},
        {header + "t 0e0\n", false},
        {header + "t 0.0\n", false},
        {header + "t 0.30000000000000004\n", true},
        {header + "t 0.3000000000000000444\n", false},
        {header + "t 1e-300\n", true},
        {header + "t 1.0e-300\n", false},
        {header + "d 2.5 1.50\n", false},
        {oldHeader + "t 1.50\n", false},
        {oldHeader + "d 0e0\n", false},
        {"froze-record 2\nopl nuked\nstart 86400.99999999999\n", true},
        {"froze-record 2\nopl nuked\nstart 86401\n", false},
        {"froze-record 2\nopl nuked\nstart 0.0\n", false},
        {"froze-record 2\nopl nuked\nstart 1e3\n", false},
        {"froze-record 2\nopl nuked\nstart 1e+03\n", false},
        // Whole numbers up to their limits, and one past.
        {header + "t +1000000000000000\n", true},
        {header + "t +1000000000000001\n", false},
        {header + "t =*18446744073709551615\n", true},
        {header + "t =*18446744073709551616\n", false},
        {header + "key 18446744073709551615 x\n", true},
        {header + "key 18446744073709551616 x\n", false},
        {header + "key 1 chr:255\n", true},
        {header + "key 1 chr:256\n", false},
        {header + "file 9223372036854775807 ffffffff a\n", true},
        {header + "file 9223372036854775808 ffffffff a\n", false},
        {header + "stop 18446744073709551615\n", true},
        {header + "stop 0\n", false},
        {header + "end 255\n", true},
        {header + "end 256\n", false},
        {header + "end 0\n", true},
        {header + "end 00\n", false},
    };
    for (const auto& c : cases) {
        try {
            parseSessionRecord(c.text);
            EXPECT_TRUE(c.accepted) << "accepted: " << c.text;
        } catch (const RecordError& error) {
            EXPECT_FALSE(c.accepted) << "refused: " << c.text << "\nmessage: " << error.what();
        }
    }
}

TEST(SessionRecord, AMessageShowsOfARecordOnlyAFewPrintableCharacters) {
    const std::string header = "froze-record 2\nopl nuked\nstart 43200\n";
    // Bytes outside printable ASCII appear as \x and two hex digits, a zero byte included, so the
    // quoted text does not end there. The row of 60000 characters stays under the 64 KiB line
    // limit, so it fails as an unknown event, quoted up to 40 characters and then '...'.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        // Would retitle the terminal and clear it.
        {header + "\x1b]0;owned\x07\x1b[2J\n", "unknown event '\\x1b]0;owned\\x07\\x1b[2J'"},
        {std::string("froze-record 1\0 2\nopl nuked\n", 26), "'1\\x00 2' is not known"},
        {header + "key 1 \xc3\xa9\n", "unknown key '\\xc3\\xa9'"},
        {header + std::string(60000, 'x') + "\n", "unknown event '" + std::string(40, 'x') + "...'"},
    };
    for (const auto& c : cases) {
        try {
            parseSessionRecord(c.text);
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
        } catch (const RecordError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.shown), std::string::npos) << message;
            EXPECT_LT(message.size(), 200u);
            // Holds whether char is signed or not: a byte from 0x80 up is either negative and
            // fails the first comparison, or fails the second. A line feed is refused too, so the
            // message is a single line.
            for (const char byte : message) EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << message;
        }
    }
}

TEST(SessionRecord, AFileIsRefusedAtItsFirstLineWhenThatIsNoRecordsFirstLine) {
    // Endless and without a line feed: a reader that read it whole would stop only at its limit.
    try {
        loadSessionRecord("/dev/zero");
        ADD_FAILURE() << "accepted /dev/zero";
    } catch (const RecordError& error) {
        EXPECT_NE(std::string(error.what()).find("is not a session record"), std::string::npos) << error.what();
    }
}

TEST(SessionRecord, AFileCutAnywhereIsRefusedAsCutOrReadsAsFarAsItsLastLine) {
    // Through the file reader, which reads in pieces: a line it returns must not point into a
    // buffer it has since grown.
    const std::string whole = "froze-record 2\nopl nuked\nstart 43200\nt =*2 +5\nkey 1 x\nend 0\n";
    const testing::TempFolder folder("cuts");
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const std::string cut = whole.substr(0, size);
        const std::string path = folder.write("cut.record", cut);
        const std::size_t lines = static_cast<std::size_t>(std::count(cut.begin(), cut.end(), '\n'));
        const bool name = cut.starts_with("froze-record ");
        std::string expected;
        if (!name) {
            expected = "not a session record";
        } else if (!cut.ends_with('\n')) {
            expected = "cut in the middle of line " + std::to_string(lines + 1);
        } else if (lines < 3) {
            expected = "line " + std::to_string(lines + 1) + ": missing";
        }
        try {
            const SessionRecord record = loadSessionRecord(path);
            EXPECT_EQ(expected, "") << "accepted " << size << " bytes";
            // Only the full 60 bytes include the 'end' line with its line feed, so every shorter
            // record that is accepted must come without a status.
            EXPECT_EQ(record.endStatus.has_value(), size == whole.size());
        } catch (const RecordError& error) {
            // Needed besides the search below, which finds an empty text in any message and so
            // would let a wrongly refused record pass.
            EXPECT_NE(expected, "") << size << " bytes: " << error.what();
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos)
                << size << " bytes: " << error.what();
        }
    }
}

TEST(SessionRecord, ARecordCutShortAtALineEndIsStillARecord) {
    // The carriage returns are taken as part of the line ends: '1' followed by one is still
    // version 1, although '1' followed by a space is refused in the table above.
    const SessionRecord record = parseSessionRecord("froze-record 1\r\nopl nuked\r\nstart 0\r\nt 2\r\n");
    EXPECT_EQ(record.readings.count(), 1u);
    EXPECT_FALSE(record.stop);
    EXPECT_FALSE(record.endStatus);
}

TEST(FileFingerprint, IsTheSizeAndTheStandardCrc32) {
    EXPECT_EQ(crc32Of("123456789"), 0xCBF43926u);
    // Passing the CRC of the first part as the start for the second gives the CRC of the whole, so
    // data can be summed in pieces.
    EXPECT_EQ(crc32Of("56789", crc32Of("1234")), 0xCBF43926u);
    EXPECT_EQ(crc32Of(""), 0u);

    const testing::TempFolder folder("fingerprint");
    const std::string path = folder.file("data.bin");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing writes out what the stream still buffers; without it the fingerprint could miss the
    // end of the data.
    std::fclose(file);
    EXPECT_EQ(fingerprintOf(path), (FileFingerprint{200000, crc32Of(bytes)}));
    // A huge (sparse) file: its true size, and the CRC-32 of only its first bytes.
    const std::int64_t huge = 10'000'000'000;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(huge));
    // Rebuilds the part of the grown file that the CRC covers: the 200000 bytes written, then
    // zeros, which is how the added space reads. The check before the resize needs all 200000
    // bytes summed, so fingerprintedBytes cannot be set below that.
    bytes.resize(fingerprintedBytes, '\0');
    EXPECT_EQ(fingerprintOf(path), (FileFingerprint{huge, crc32Of(bytes)}));
    std::remove(path.c_str());
    // A file that is not there gives size 0 and CRC 0 instead of an exception. That equals the
    // fingerprint of an empty file, so the two cannot be told apart by it.
    EXPECT_EQ(fingerprintOf(path), (FileFingerprint{0, 0}));
}

}  // namespace
}  // namespace froze
