#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "session/file_fingerprint.h"
#include "session/session_record.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

std::string written(void (*events)(SessionRecordWriter&)) {
    std::FILE* file = std::tmpfile();
    SessionRecordWriter writer(file);
    writer.header(OplCore::Mame, 34200.25);
    events(writer);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

TEST(SessionRecord, WhatTheWriterWritesReadsBackExactly) {
    const std::string text = written([](SessionRecordWriter& writer) {
        writer.reading(std::nullopt);
        writer.reading(0.1 + 0.2);  // not 0.3: only the shortest exact form reads back the same
        writer.key(7, "x");
        writer.key(7, extendedKey(scan::left));
        writer.key(9, extendedKey(15));  // shift+tab has no name
        writer.key(9, Key(1, '\r'));
        writer.file("a b\\c\n.bmp", {64078, 0x9f3a51c2u});
        writer.traceReading(1e-300);
        writer.stop(12);
        writer.traceReading(std::nullopt);
        writer.end(1);
    });
    EXPECT_EQ(text.substr(0, text.find("key")), "froze-record 1\nopl mame\nstart 34200.25\nt\nt 0.30000000000000004\n");

    const SessionRecord record = parseSessionRecord(text);
    EXPECT_EQ(record.opl, OplCore::Mame);
    EXPECT_EQ(record.startTimeOfDay, 34200.25);
    ASSERT_EQ(record.readings.size(), 2u);
    EXPECT_FALSE(record.readings[0]);
    EXPECT_EQ(record.readings[1], 0.1 + 0.2);
    ASSERT_EQ(record.traceReadings.size(), 2u);
    EXPECT_EQ(record.traceReadings[0], 1e-300);
    ASSERT_EQ(record.keys.size(), 4u);
    EXPECT_EQ(record.keys[1].call, 7u);
    EXPECT_EQ(record.keys[1].key, extendedKey(scan::left));
    EXPECT_EQ(record.keys[2].key, extendedKey(15));
    EXPECT_EQ(record.keys[3].key, "\r");
    ASSERT_EQ(record.files.size(), 1u);
    EXPECT_EQ(record.files[0].name, "a b\\c\n.bmp");
    EXPECT_EQ(record.files[0].fingerprint, (FileFingerprint{64078, 0x9f3a51c2u}));
    EXPECT_EQ(record.stop, 12u);
    EXPECT_EQ(record.endStatus, 1);
}

TEST(SessionRecord, ABadRecordIsRefusedNamingTheProblem) {
    const std::string header = "froze-record 1\nopl nuked\nstart 43200\n";
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"", "not a session record"},
        {"RIFF\x10\0\0\0WAVE", "not a session record"},
        {"froze-record\n", "not a session record"},
        {"froze-record 2\nopl nuked\nstart 0\n", "'2' is not known"},
        {"froze-record one\n", "'one' is not known"},
        {header + "t 1.5\nt 1.", "cut in the middle of line 5"},
        {"froze-record 1", "cut in the middle of line 1"},
        {"froze-record 1\nopl adlib\nstart 0\n", "line 2: expected 'opl nuked'"},
        {"froze-record 1\nopl nuked\nt\n", "line 3: expected 'start SECONDS'"},
        {"froze-record 1\nopl nuked\nstart 86401\n", "line 3"},
        {header + "\n", "line 4: unknown event ''"},
        {header + "mouse 1 2\n", "line 4: unknown event 'mouse'"},
        {header + "t x\n", "line 4: expected 't' or 't SECONDS'"},
        {header + "t -1\n", "line 4"},
        {header + "t inf\n", "line 4"},
        {header + "t 1e10\n", "line 4"},
        {header + "t 1 2\n", "line 4"},
        {header + "d nan\n", "line 4"},
        {header + "key 0 x\n", "line 4: expected 'key CALL TOKEN'"},
        {header + "key 3\n", "line 4: expected 'key CALL TOKEN'"},
        {header + "key 3 shift\n", "line 4: unknown key 'shift'"},
        {header + "key 3 chr:256\n", "line 4: unknown key"},
        {header + "key 5 x\nkey 4 y\n", "line 5: input call 4 comes after call 5"},
        {header + "file 10 1234567 froze.bmp\n", "line 4: expected 'file SIZE CRC32 NAME'"},
        {header + "file -1 12345678 froze.bmp\n", "line 4"},
        {header + "file 10 12345678 bad\\q\n", "line 4"},
        {header + "key 5 x\nstop 4\n", "line 5: the session stops before input call 5"},
        {header + "stop 4\nt\n", "line 5: only trace readings and 'end' may follow"},
        {header + "stop 4 5\n", "line 4: expected 'stop CALL'"},
        {header + "end 0\nd\n", "line 5: nothing may follow the 'end' line"},
        {header + "end 256\n", "line 4: expected 'end STATUS'"},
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

TEST(SessionRecord, ARecordCutShortAtALineEndIsStillARecord) {
    const SessionRecord record = parseSessionRecord("froze-record 1\r\nopl nuked\r\nstart 0\r\nt 2\r\n");
    EXPECT_EQ(record.readings.size(), 1u);
    EXPECT_FALSE(record.stop);
    EXPECT_FALSE(record.endStatus);
}

TEST(FileFingerprint, IsTheSizeAndTheStandardCrc32) {
    EXPECT_EQ(crc32Of("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32Of("56789", crc32Of("1234")), 0xCBF43926u);
    EXPECT_EQ(crc32Of(""), 0u);

    const testing::TempFolder folder("fingerprint");
    const std::string path = folder.file("data.bin");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    EXPECT_EQ(fingerprintOf(path), (FileFingerprint{200000, crc32Of(bytes)}));
    std::remove(path.c_str());
    EXPECT_EQ(fingerprintOf(path), (FileFingerprint{0, 0}));
}

}  // namespace
}  // namespace froze
