/*
 * Encodes RGBA pictures and stereo float sound through FFmpeg into an MP4, Matroska or WebM file.
 * The calls run open(), then writeVideo() and writeAudio() as data arrives, then finish(), which
 * flushes everything and commits the output. Pictures go through the scaler to the video encoder;
 * sound goes through the resampler and a FIFO that cuts it into encoder-sized frames. Both
 * encoders hand their packets to one muxer by way of drain(), sharing m_packet. The first error is
 * kept in m_error, and m_failed then turns away further writes until the next open().
 */
#include "capture/MediaMuxer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// FFmpeg's headers declare plain C functions; without this the linker would look for C++ names.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace
{

// openAudio() sizes the conversion buffer from this, so writeAudio() must not convert more at
// once.
constexpr int32_t kAudioChunk = 4096; // input frames converted at a time
constexpr int kIoBufferBytes = 1 << 16;

// Returns the extension with its dot, in lower case: "Clip.MP4" gives ".mp4". A dot before the
// last slash belongs to a directory, so "a.b/clip" gives an empty string.
std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

std::string ffmpegMessage(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteCallback = int (*)(void*, const uint8_t*, int);
#else
using WriteCallback = int (*)(void*, uint8_t*, int);
#endif

} // namespace

MediaMuxer::~MediaMuxer()
{
    discard();
}

MediaMuxer::Container MediaMuxer::containerFor(const std::string& path)
{
    const std::string extension = lowerExtension(path);
    if (extension == ".mp4")
        return Container::Mp4;
    if (extension == ".mkv")
        return Container::Matroska;
    if (extension == ".webm")
        return Container::WebM;
    return Container::None;
}

// Returns an empty string when the settings can be used. It opens nothing, and the container is
// checked first because the later limits depend on its codec.
std::string MediaMuxer::settingsProblem(const std::string& path, const VideoSettings& settings)
{
    const Container container = containerFor(path);
    if (container == Container::None)
        return "cannot write " + path + ": " +
               (lowerExtension(path).empty() ? std::string("the name has no extension")
                                             : "unknown video file type " + lowerExtension(path)) +
               " (use .mp4, .mkv or .webm, or a name with %d for PNG images)";
    const bool h264 = container != Container::WebM;
    // yuv420p stores one colour sample for each 2x2 block of pixels, so an odd size such as
    // 1279x720 is turned away for H.264.
    if (h264 && (settings.width % 2 != 0 || settings.height % 2 != 0))
        return "cannot write " + path + ": H.264 in yuv420p needs an even width and height, not " +
               std::to_string(settings.width) + "x" + std::to_string(settings.height);
    // Only the upper end is checked; a negative crf passes and makes openVideo() pick its default.
    const int32_t maxCrf = h264 ? 51 : 63;
    if (settings.crf > maxCrf)
        return "cannot write " + path + ": the quality (crf) " + std::to_string(settings.crf) + " is above the " +
               (h264 ? "H.264" : "VP9") + " encoder's limit of " + std::to_string(maxCrf);
    if (h264 && !VideoSettings::isPreset(settings.preset))
        return "cannot write " + path + ": the H.264 speed preset '" + settings.preset + "' is not one of " +
               VideoSettings::presetList();
    return "";
}

// Keeps the first message, as later failures are often just its consequences. It returns false so
// that callers can write "return fail(...)".
bool MediaMuxer::fail(const std::string& message)
{
    if (!m_failed)
        m_error = message;
    m_failed = true;
    return false;
}

// writePacket() can only hand FFmpeg a general I/O error, so the code that comes back here says
// nothing about the cause; m_output still knows it.
bool MediaMuxer::failFfmpeg(const std::string& what, int code)
{
    // A write the file refused is best told with the system's reason.
    if (m_output.failed())
        return fail(m_output.error());
    return fail(what + ": " + ffmpegMessage(code));
}

// FFmpeg calls this whenever its I/O buffer has to go out; opaque is the muxer given to
// avio_alloc_context. Success is reported as the full size, failure as a negative code.
int MediaMuxer::writePacket(void* opaque, const uint8_t* data, int size)
{
    auto* self = static_cast<MediaMuxer*>(opaque);
    if (size < 0 || !self->m_output.write(data, static_cast<size_t>(size)))
        return AVERROR(EIO);
    return size;
}

int64_t MediaMuxer::seekPacket(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<MediaMuxer*>(opaque);
    // AVSEEK_SIZE asks for the file's size and must not move the position, so it is answered
    // before any seek.
    if (whence & AVSEEK_SIZE)
        return self->m_output.size();
    // AVSEEK_FORCE is only a hint; without it, whence is a plain SEEK_SET, SEEK_CUR or SEEK_END.
    whence &= ~AVSEEK_FORCE;
    if (!self->m_output.seek(offset, whence))
        return AVERROR(ESPIPE);
    return self->m_output.position();
}

// On failure, whatever was already allocated stays until finish(), discard(), the next open() or
// the destructor frees it.
bool MediaMuxer::open(const std::string& path, const VideoSettings& settings)
{
    discard();
    m_failed = false;
    m_error.clear();
    m_path = path;
    m_settings = settings;
    m_videoPts = 0;
    m_audioPts = 0;
    m_headerWritten = false;

    const std::string problem = settingsProblem(path, settings);
    if (!problem.empty())
        return fail(problem);
    const Container container = containerFor(path);
    // Replaces only FFmpeg's default level, so another level chosen by the program is kept.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_ERROR); // the encoders' statistics are no messages for the user

    const char* formatName = container == Container::Mp4 ? "mp4" : container == Container::WebM ? "webm" : "matroska";
    if (avformat_alloc_output_context2(&m_format, nullptr, formatName, path.c_str()) < 0 || !m_format)
        return fail("cannot write " + path + ": this FFmpeg has no " + formatName + " muxer");
    m_packet = av_packet_alloc();
    if (!m_packet)
        return fail("cannot write " + path + ": out of memory");
    if (!openVideo(container))
        return false;
    // With a sample rate of 0 the file gets no sound track and m_audio stays null, which the later
    // methods test.
    if (settings.sampleRate > 0 && !openAudio(container))
        return false;

    // The output is opened only after both encoders, so a missing encoder or a refused option
    // fails before the file is touched.
    if (!m_output.open(path))
        return fail(m_output.error());
    // This has to come from av_malloc, because libavformat may free the buffer and put another in
    // its place.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (!buffer)
        return fail("cannot write " + path + ": out of memory");
    // The type of data differs between FFmpeg versions (const or not). The generic lambda converts
    // to either function pointer type.
    const WriteCallback write = [](void* opaque, auto* data, int size)
    {
        return writePacket(opaque, data, size);
    };
    // Opened for writing only, with no read callback. A null seek callback tells FFmpeg that the
    // output can't be rewound.
    m_io = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, write,
                              m_output.isSeekable() ? &MediaMuxer::seekPacket : nullptr);
    if (!m_io)
    {
        // The buffer belongs to m_io only once the context exists, so here it must be freed by
        // hand.
        av_free(buffer);
        return fail("cannot write " + path + ": out of memory");
    }
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (container == Container::WebM)
    {
        // Opus's leading delay is stated in the track (CodecDelay) and dropped by decoders;
        // shifting every stream to make its negative start time zero would move the pictures
        // later than the sound by that delay.
        m_format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    }

    // The muxer may change the streams' time bases here, which is why drain() rescales every
    // packet.
    const int result = avformat_write_header(m_format, nullptr);
    if (result < 0)
        return failFfmpeg("cannot write " + path, result);
    m_headerWritten = true;
    return true;
}

bool MediaMuxer::openVideo(Container container)
{
    const bool h264 = container != Container::WebM;
    const char* encoderName = h264 ? "libx264" : "libvpx-vp9";
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec)
        return fail(std::string("cannot write ") + m_path + ": this FFmpeg has no " + (h264 ? "H.264" : "VP9") +
                    " encoder (" + encoderName + ")");
    const int32_t width = m_settings.width;
    const int32_t height = m_settings.height;

    m_videoStream = avformat_new_stream(m_format, nullptr);
    m_video = avcodec_alloc_context3(codec);
    if (!m_videoStream || !m_video)
        return fail("cannot write " + m_path + ": out of memory");
    m_video->width = width;
    m_video->height = height;
    // One tick is one picture, so timestamps are simply picture numbers: at 30 fps, number 90 is
    // shown at 3 s.
    m_video->time_base = AVRational{1, m_settings.fps};
    m_video->framerate = AVRational{m_settings.fps, 1};
    m_video->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most two seconds between key frames, 60 pictures at 30 fps, which keeps seeking quick.
    m_video->gop_size = std::max(2 * m_settings.fps, 1);
    m_video->color_primaries = AVCOL_PRI_BT709;
    m_video->color_trc = AVCOL_TRC_BT709;
    m_video->colorspace = AVCOL_SPC_BT709;
    m_video->color_range = AVCOL_RANGE_MPEG;
    // 0 lets FFmpeg choose the number of threads; negative settings are treated the same way.
    m_video->thread_count = std::max(m_settings.threads, 0);
    // Some containers keep the codec's headers once for the whole file. The encoder must know this
    // before it is opened.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    const int32_t crf = m_settings.crf >= 0 ? m_settings.crf : (h264 ? 20 : 32);
    av_dict_set(&options, "crf", std::to_string(crf).c_str(), 0);
    if (h264)
    {
        av_dict_set(&options, "preset", m_settings.preset.c_str(), 0);
    }
    else
    {
        m_video->bit_rate = 0; // constant quality
        // These three options favour encoding speed over file size.
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "row-mt", "1", 0);
    }
    int result = avcodec_open2(m_video, codec, &options);
    // avcodec_open2 removes the options it used, so an entry still here is one the encoder doesn't
    // know.
    const AVDictionaryEntry* unused = av_dict_get(options, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    // The key lives inside the dictionary, so it is copied before av_dict_free.
    const std::string unusedName = unused ? unused->key : "";
    av_dict_free(&options);
    if (result < 0)
        return failFfmpeg("cannot open the " + std::string(encoderName) + " encoder for " + m_path +
                              (h264 ? " (preset \"" + m_settings.preset + "\")" : std::string()),
                          result);
    if (!unusedName.empty())
        return fail("cannot open the " + std::string(encoderName) + " encoder for " + m_path + ": it has no option " +
                    unusedName);
    // Must follow avcodec_open2, as the encoder's header data exists only after that.
    result = avcodec_parameters_from_context(m_videoStream->codecpar, m_video);
    if (result < 0)
        return failFfmpeg("cannot write " + m_path, result);
    m_videoStream->time_base = m_video->time_base;
    m_videoStream->avg_frame_rate = m_video->framerate;

    m_videoFrame = av_frame_alloc();
    if (!m_videoFrame)
        return fail("cannot write " + m_path + ": out of memory");
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them. This one frame is reused for every picture.
    m_videoFrame->format = AV_PIX_FMT_YUV420P;
    m_videoFrame->width = width;
    m_videoFrame->height = height;
    m_videoFrame->color_primaries = AVCOL_PRI_BT709;
    m_videoFrame->color_trc = AVCOL_TRC_BT709;
    m_videoFrame->colorspace = AVCOL_SPC_BT709;
    m_videoFrame->color_range = AVCOL_RANGE_MPEG;
    result = av_frame_get_buffer(m_videoFrame, 0);
    if (result < 0)
        return failFfmpeg("cannot write " + m_path, result);

    // Source and target have the same size, so only the pixel format changes.
    m_scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                              SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return fail("cannot write " + m_path + ": no RGBA to yuv420p conversion");
    // Full-range RGB in, BT.709 limited-range YUV out, as the stream is tagged.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The 1 marks full-range input and the 0 limited-range output, so white 255 becomes luma 235
    // and black 0 becomes 16. Contrast and saturation are 16.16 fixed point, where 1 << 16 means
    // unchanged.
    sws_setColorspaceDetails(m_scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool MediaMuxer::openAudio(Container container)
{
    const bool aac = container != Container::WebM;
    const char* encoderName = aac ? "aac" : "libopus";
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec)
        return fail(std::string("cannot write ") + m_path + ": this FFmpeg has no " + (aac ? "AAC" : "Opus") +
                    " encoder (" + encoderName + ")");
    m_audioStream = avformat_new_stream(m_format, nullptr);
    m_audio = avcodec_alloc_context3(codec);
    if (!m_audioStream || !m_audio)
        return fail("cannot write " + m_path + ": out of memory");

    // Float samples when the encoder takes them, planar or not.
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    // The first format listed is the fallback and a float format replaces it: a list of S16, FLT
    // gives FLT. An encoder without a list gets planar float.
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    {
        if (format == AV_SAMPLE_FMT_NONE || *f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT)
            format = *f;
        if (format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT)
            break;
    }
    if (format == AV_SAMPLE_FMT_NONE)
        format = AV_SAMPLE_FMT_FLTP;
    int32_t rate = m_settings.sampleRate;
    // The list ends with 0. Opus doesn't take 44100 Hz, for example, so such sound is encoded at
    // 48000 Hz.
    if (codec->supported_samplerates)
    {
        bool supported = false;
        bool has48000 = false;
        for (const int* r = codec->supported_samplerates; *r; ++r)
        {
            supported = supported || *r == rate;
            has48000 = has48000 || *r == 48000;
        }
        if (!supported)
            rate = has48000 ? 48000 : codec->supported_samplerates[0];
    }
    m_audio->sample_fmt = format;
    m_audio->sample_rate = rate;
    av_channel_layout_default(&m_audio->ch_layout, 2);
    m_audio->bit_rate = aac ? 192000 : 128000;
    // One tick is one sample per channel, which lets encodeQueuedAudio() count timestamps in
    // samples.
    m_audio->time_base = AVRational{1, rate};
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(m_audio, codec, nullptr);
    if (result < 0)
        return failFfmpeg("cannot open the " + std::string(encoderName) + " encoder for " + m_path, result);
    result = avcodec_parameters_from_context(m_audioStream->codecpar, m_audio);
    if (result < 0)
        return failFfmpeg("cannot write " + m_path, result);
    m_audioStream->time_base = m_audio->time_base;

    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    // Input is interleaved stereo float at the caller's rate; output has the encoder's format,
    // layout and rate.
    result = swr_alloc_set_opts2(&m_resampler, &m_audio->ch_layout, format, rate, &stereo, AV_SAMPLE_FMT_FLT,
                                 m_settings.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&stereo);
    if (result < 0 || (result = swr_init(m_resampler)) < 0)
        return failFfmpeg("cannot convert the sound for " + m_path, result);

    // A frame_size of 0 means the encoder takes any length. encodeQueuedAudio() must apply the
    // same rule, since m_audioFrame is allocated at this size.
    const int32_t frameSize = m_audio->frame_size > 0 ? m_audio->frame_size : 1024;
    // From 44100 to 48000 Hz, 4096 frames become at most 4459 after rounding up; the extra 256
    // leave room for samples the resampler held back, 4715 in all.
    m_convertedCapacity =
        static_cast<int32_t>(av_rescale_rnd(kAudioChunk, rate, m_settings.sampleRate, AV_ROUND_UP)) + 256;
    const int bytes = av_samples_get_buffer_size(nullptr, 2, m_convertedCapacity, format, 0);
    if (bytes < 0)
        return failFfmpeg("cannot convert the sound for " + m_path, bytes);
    m_converted.assign(static_cast<size_t>(bytes), 0);
    m_convertedPlanes.assign(2, nullptr);
    // The plane pointers point into m_converted, so that vector must not be resized while they are
    // in use. Interleaved formats use only the first pointer.
    av_samples_fill_arrays(m_convertedPlanes.data(), nullptr, m_converted.data(), 2, m_convertedCapacity, format, 0);
    // This is only the starting size; av_audio_fifo_write enlarges the FIFO when needed.
    m_fifo = av_audio_fifo_alloc(format, 2, m_convertedCapacity + 2 * frameSize);

    m_audioFrame = av_frame_alloc();
    if (!m_fifo || !m_audioFrame)
        return fail("cannot write " + m_path + ": out of memory");
    m_audioFrame->format = format;
    m_audioFrame->sample_rate = rate;
    m_audioFrame->nb_samples = frameSize;
    av_channel_layout_copy(&m_audioFrame->ch_layout, &m_audio->ch_layout);
    result = av_frame_get_buffer(m_audioFrame, 0);
    if (result < 0)
        return failFfmpeg("cannot write " + m_path, result);
    return true;
}

// Takes every packet that is ready, which may be none or several for one frame sent.
bool MediaMuxer::drain(AVCodecContext* codec, AVStream* stream)
{
    while (true)
    {
        int result = avcodec_receive_packet(codec, m_packet);
        // EAGAIN means the encoder wants more input, EOF that it is fully flushed; neither is a
        // failure.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return failFfmpeg("cannot encode " + m_path, result);
        // At 30 fps, picture 45 becomes 1500 in a stream that counts milliseconds.
        av_packet_rescale_ts(m_packet, codec->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        // This takes over the packet's data and leaves m_packet blank for the next round, so no
        // unref is needed. It may hold packets back to put sound and pictures in time order.
        result = av_interleaved_write_frame(m_format, m_packet);
        if (result < 0)
            return failFfmpeg("cannot write " + m_path, result);
    }
}

// A null frame tells the encoder that no more pictures follow, and drain() then collects those it
// was still holding.
bool MediaMuxer::sendVideo(const AVFrame* frame)
{
    const int result = avcodec_send_frame(m_video, frame);
    if (result < 0)
        return failFfmpeg("cannot encode the pictures of " + m_path, result);
    return drain(m_video, m_videoStream);
}

bool MediaMuxer::sendAudio(const AVFrame* frame)
{
    const int result = avcodec_send_frame(m_audio, frame);
    if (result < 0)
        return failFfmpeg("cannot encode the sound of " + m_path, result);
    return drain(m_audio, m_audioStream);
}

// Expects width * 4 bytes a row without padding, for the height given to open(). Each call is one
// picture at the fixed frame rate; there is no way to pass a time.
bool MediaMuxer::writeVideo(const uint8_t* rgba)
{
    if (m_failed || !m_headerWritten)
        return false;
    // The encoder may still refer to the previous picture's buffer; this gives the frame a new one
    // in that case instead of overwriting it.
    const int result = av_frame_make_writable(m_videoFrame);
    if (result < 0)
        return failFfmpeg("cannot encode the pictures of " + m_path, result);
    const uint8_t* planes[1] = {rgba};
    const int strides[1] = {m_settings.width * 4};
    sws_scale(m_scaler, planes, strides, 0, m_settings.height, m_videoFrame->data, m_videoFrame->linesize);
    m_videoFrame->pts = m_videoPts++;
    return sendVideo(m_videoFrame);
}

// Sends whole frames and leaves the rest in the FIFO for the next call. With flush the rest goes
// out too: 2500 queued samples at a frame size of 1024 become 1024, 1024 and a last frame holding
// 452.
bool MediaMuxer::encodeQueuedAudio(bool flush)
{
    const int32_t frameSize = m_audio->frame_size > 0 ? m_audio->frame_size : 1024;
    while (av_audio_fifo_size(m_fifo) >= frameSize || (flush && av_audio_fifo_size(m_fifo) > 0))
    {
        int result = av_frame_make_writable(m_audioFrame);
        if (result < 0)
            return failFfmpeg("cannot encode the sound of " + m_path, result);
        const int available = std::min(av_audio_fifo_size(m_fifo), frameSize);
        m_audioFrame->nb_samples = frameSize;
        if (available < frameSize)
        {
            // The last frame: shorter when the encoder takes that, else padded with silence.
            if (m_audio->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
                m_audioFrame->nb_samples = available;
            else
                av_samples_set_silence(m_audioFrame->data, 0, frameSize, 2, m_audio->sample_fmt);
        }
        // Comes after the silence fill, so the samples overwrite the start of the frame and only
        // the tail stays silent.
        if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_audioFrame->data), available) != available)
            return fail("cannot encode the sound of " + m_path + ": lost samples");
        m_audioFrame->pts = m_audioPts;
        m_audioPts += m_audioFrame->nb_samples;
        if (!sendAudio(m_audioFrame))
            return false;
    }
    return true;
}

// frames counts left/right pairs, not single values. Without a sound track the samples are dropped
// and the call still succeeds.
bool MediaMuxer::writeAudio(const float* interleaved, size_t frames)
{
    if (m_failed || !m_headerWritten)
        return false;
    if (!m_audio)
        return true;
    // Works in bounded chunks to fit the conversion buffer: 10000 frames go through as 4096, 4096
    // and 1808.
    while (frames > 0)
    {
        const int chunk = static_cast<int>(std::min<size_t>(frames, kAudioChunk));
        const uint8_t* input[1] = {reinterpret_cast<const uint8_t*>(interleaved)};
        const int converted = swr_convert(m_resampler, m_convertedPlanes.data(), m_convertedCapacity, input, chunk);
        if (converted < 0)
            return failFfmpeg("cannot convert the sound of " + m_path, converted);
        // The resampler may return nothing for a short chunk and keep it for later; that is no
        // error.
        if (converted > 0 &&
            av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(m_convertedPlanes.data()), converted) != converted)
            return fail("cannot write " + m_path + ": out of memory");
        if (!encodeQueuedAudio(false))
            return false;
        interleaved += static_cast<size_t>(chunk) * 2;
        frames -= static_cast<size_t>(chunk);
    }
    return true;
}

bool MediaMuxer::finish()
{
    // After an earlier failure its message is kept; the text below is only for a muxer that was
    // never opened.
    if (!m_headerWritten || m_failed)
    {
        if (m_error.empty())
            m_error = "cannot finish " + m_path + ": it is not open";
        discard();
        return false;
    }
    if (m_audio)
    {
        // What the resampler still holds, then the last short frame, then the encoder's delay.
        while (true)
        {
            // Null input makes the resampler give up what it holds, buffer by buffer, until it
            // returns 0.
            const int converted = swr_convert(m_resampler, m_convertedPlanes.data(), m_convertedCapacity, nullptr, 0);
            if (converted < 0)
            {
                failFfmpeg("cannot convert the sound of " + m_path, converted);
                break;
            }
            if (converted == 0)
                break;
            if (av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(m_convertedPlanes.data()), converted) != converted)
            {
                fail("cannot write " + m_path + ": out of memory");
                break;
            }
        }
        // The results of these calls aren't needed, because each failure sets m_failed, which
        // guards every later step.
        if (!m_failed && encodeQueuedAudio(true))
            sendAudio(nullptr);
    }
    if (!m_failed)
        sendVideo(nullptr);
    if (!m_failed)
    {
        // The trailer must follow the last packet of both encoders, so it comes after their
        // flushes.
        const int result = av_write_trailer(m_format);
        if (result < 0)
            failFfmpeg("cannot write " + m_path, result);
    }
    if (!m_failed)
    {
        // avio_flush returns nothing, so a write that failed during it shows only in m_io->error.
        avio_flush(m_io);
        if (m_io->error < 0)
            failFfmpeg("cannot write " + m_path, m_io->error);
    }
    if (m_failed)
    {
        discard();
        return false;
    }
    // Frees the I/O context before the commit, so FFmpeg can't write to m_output afterwards.
    // m_output itself is untouched by release().
    release();
    if (!m_output.commit())
    {
        fail(m_output.error());
        return false;
    }
    m_headerWritten = false;
    return true;
}

// Leaves m_error alone, so the reason can still be read after a failed finish().
void MediaMuxer::discard()
{
    release();
    m_output.discard();
    m_headerWritten = false;
}

// Also runs on a half-opened muxer: the members may be null, and each is null again afterwards, so
// a second call frees nothing twice.
void MediaMuxer::release()
{
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    av_frame_free(&m_videoFrame);
    av_frame_free(&m_audioFrame);
    av_packet_free(&m_packet);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    swr_free(&m_resampler);
    if (m_fifo)
    {
        av_audio_fifo_free(m_fifo);
        m_fifo = nullptr;
    }
    if (m_io)
    {
        // Frees the context's current buffer, which may no longer be the one open() allocated;
        // avio_context_free doesn't free it.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_format)
    {
        // The I/O context is already gone, so the pointer to it is cleared before the format
        // context is freed. That call also frees the streams, which is why their pointers are only
        // reset below.
        m_format->pb = nullptr;
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    m_videoStream = nullptr;
    m_audioStream = nullptr;
    m_converted.clear();
    m_convertedPlanes.clear();
}

// Empty before open() and again once finish() has released the encoder, so it has to be asked for
// in between.
std::string MediaMuxer::videoCodecName() const
{
    return m_video && m_video->codec ? m_video->codec->name : "";
}

std::string MediaMuxer::audioCodecName() const
{
    return m_audio && m_audio->codec ? m_audio->codec->name : "";
}

// Can differ from the requested rate when the encoder doesn't support that one; 0 means there is
// no open sound encoder.
int32_t MediaMuxer::encodedSampleRate() const
{
    return m_audio ? m_audio->sample_rate : 0;
}
