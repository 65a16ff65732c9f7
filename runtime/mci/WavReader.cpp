/*
 * Opens a sound file and hands out its frames as 16-bit samples through libsndfile. Before
 * libsndfile takes the descriptor, open() walks the RIFF chunks itself to learn how much sample
 * data is really there. A WAV needs both to succeed, while an encoded file rests on libsndfile
 * alone. read() and seek() share one position, so each read goes on where the last call left off.
 */
#include "WavReader.h"

#include "RiffBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::mci {

namespace {

    using namespace riff;

    unsigned bitsOf(int format)
    {
        switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return 8;
        case SF_FORMAT_PCM_24:
            return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 32;
        case SF_FORMAT_DOUBLE:
            return 64;
        case SF_FORMAT_IMA_ADPCM:
        case SF_FORMAT_MS_ADPCM:
            return 4;
        // Covers 16-bit PCM and also Vorbis, Opus and MP3, which have no fixed sample width.
        default:
            return 16;
        }
    }

} // namespace

std::int64_t WavReader::dataChunkSize(int fd, std::uint64_t* start)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return -1;
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    unsigned char header[12];
    if (!readAt(fd, header, sizeof header, 0) || std::memcmp(header + 8, "WAVE", 4) != 0)
        return -1;
    // RIFX stores its chunk sizes big-endian, RIFF and RF64 little-endian.
    const bool bigEndian = std::memcmp(header, "RIFX", 4) == 0;
    const bool rf64 = std::memcmp(header, "RF64", 4) == 0;
    if (!bigEndian && !rf64 && std::memcmp(header, "RIFF", 4) != 0)
        return -1;
    std::uint64_t ds64DataSize = 0;
    std::uint64_t offset = 12;
    while (offset + 8 <= fileSize) {
        unsigned char chunk[8];
        if (!readAt(fd, chunk, sizeof chunk, offset))
            return -1;
        std::uint64_t size = bigEndian ? big32(chunk + 4) : little32(chunk + 4);
        std::uint64_t body = offset + 8;
        if (rf64 && std::memcmp(chunk, "ds64", 4) == 0 && size >= 16) {
            unsigned char sizes[16];
            if (!readAt(fd, sizes, sizeof sizes, body))
                return -1;
            // A ds64 chunk starts with the 64-bit size of the whole RIFF, followed by that of the
            // data, hence the offset of 8.
            ds64DataSize = little64(sizes + 8);
        }
        if (std::memcmp(chunk, "data", 4) == 0) {
            // In RF64 this value says that the real size is in ds64, which must have come earlier
            // in the file; without it the size is taken as 0.
            if (rf64 && size == 0xFFFFFFFFu)
                size = ds64DataSize;
            // Can't wrap, as the loop condition keeps body within the file. If 1000 bytes exist,
            // the data starts at 44 and the header claims 5000, the result is 956.
            std::uint64_t present = fileSize - body;
            if (start)
                *start = body;
            return static_cast<std::int64_t>(size < present ? size : present);
        }
        // Chunks are padded to an even length: one of 5 bytes at offset 12 has its body at 20 and
        // the next chunk at 26. The 32-bit size can't overflow the 64-bit offset, and each pass
        // advances by at least 8, so the loop ends.
        offset = body + size + (size & 1);
    }
    return -1;
}

WavReader::WavReader(SNDFILE* file, const AudioFormat& format, std::uint64_t frames)
    : m_file(file)
    , m_format(format)
    , m_frames(frames)
{
}

WavReader::~WavReader()
{
    sf_close(m_file);
}

base::Result<std::unique_ptr<WavReader>, Error> WavReader::open(const std::filesystem::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(errno == ENOENT || errno == ENOTDIR ? Error::FileNotFound : Error::FileRead);
    struct stat info { };
    // A directory can be opened for reading as well, so the type is checked here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(Error::FileRead);
    }
    const std::int64_t dataSize = dataChunkSize(fd);
    SF_INFO sfInfo {};
    // SF_TRUE gives the descriptor to libsndfile, so sf_close() closes it too.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &sfInfo, SF_TRUE);
    if (!file)
        return std::unexpected(Error::InvalidFile);
    const int major = sfInfo.format & SF_FORMAT_TYPEMASK;
    const bool wave = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    const bool encoded = major == SF_FORMAT_FLAC || major == SF_FORMAT_OGG || major == SF_FORMAT_MPEG;
    // A WAV with an empty data chunk passes; one without any data chunk (-1) doesn't.
    if (!(wave ? dataSize >= 0 : encoded) || sfInfo.samplerate <= 0 || sfInfo.channels <= 0 || sfInfo.channels > 32
        || sfInfo.frames < 0) {
        sf_close(file);
        return std::unexpected(Error::InvalidFile);
    }
    AudioFormat format { static_cast<unsigned>(sfInfo.samplerate), static_cast<unsigned>(sfInfo.channels) };
    std::unique_ptr<WavReader> reader(new WavReader(file, format, static_cast<std::uint64_t>(sfInfo.frames)));
    // An encoded file's size is all there is to tell of its data.
    reader->m_dataBytes = static_cast<std::uint64_t>(wave ? dataSize : info.st_size);
    reader->m_wave = wave;
    reader->m_bitsPerSample = bitsOf(sfInfo.format);
    return reader;
}

std::ptrdiff_t WavReader::read(std::int16_t* samples, std::size_t frames)
{
    // The buffer must hold frames times channels values, 2048 for 1024 stereo frames. An error
    // counts only when no frame came with it; frames read before it are still handed on.
    sf_count_t n = sf_readf_short(m_file, samples, static_cast<sf_count_t>(frames));
    if (n == 0 && sf_error(m_file) != SF_ERR_NO_ERROR)
        return -1;
    return static_cast<std::ptrdiff_t>(n);
}

bool WavReader::seek(std::uint64_t frame)
{
    return sf_seek(m_file, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}

} // namespace tv::mci
