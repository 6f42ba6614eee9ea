// The WAV recorder on files that are no plain disk file: a pipe, a full device.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/little_endian.h"
#include "sound/wav_recorder.h"
#include "support/full_device.h"

namespace froze::testing {
namespace {

// A pipe cannot seek back to the header at the end: its header claims what the format holds, for
// a reader that plays it as it comes, and the samples follow it all the same.
TEST(WavRecorderOutput, AFileThatCannotSeekGetsTheFormatsLongestHeader) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* writer = fdopen(ends[1], "wb");
    WavRecorder recorder(writer, OplCore::Nuked);
    EXPECT_TRUE(recorder.finish(0.01));
    std::fclose(writer);
    std::string bytes(4096, '\0');
    bytes.resize(static_cast<std::size_t>(::read(ends[0], bytes.data(), bytes.size())));
    ::close(ends[0]);
    ASSERT_EQ(bytes.size(), 44 + 2 * 497u);
    EXPECT_EQ(readLittleEndian(bytes, 4, 4), 36 + 2 * WavRecorder::formatLimitSamples);
    EXPECT_EQ(readLittleEndian(bytes, 40, 4), 2 * WavRecorder::formatLimitSamples);
}

TEST(WavRecorderOutput, AFileThatCannotBeWrittenIsReportedWithItsReason) {
    if (!haveFullDevice()) GTEST_SKIP() << noFullDevice;
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    WavRecorder recorder(full, OplCore::Nuked);
    recorder.fmWrite(0.1, 0xB0, 0x32);
    EXPECT_FALSE(recorder.finish(0.2));
    EXPECT_FALSE(recorder.reachedLimit());
    EXPECT_EQ(recorder.failure(), std::strerror(ENOSPC));
    std::fclose(full);
}

}  // namespace
}  // namespace froze::testing
