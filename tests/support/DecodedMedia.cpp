/*
 * Decodes a media file from start to end and leaves its properties, picture times, one chosen
 * picture and all its sound in the object's fields. load opens the container, opens a decoder for
 * the best video and audio stream, and then hands packets to them in file order. After each packet
 * takeFrames collects whatever the decoder has ready, and a final flush brings out the pictures
 * and samples still held back. Sound passes through a resampler that turns it into interleaved
 * stereo floats.
 */
#include "tests/support/DecodedMedia.h"

#include <algorithm>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace
{

// Returns null when there is no decoder for the stream or it will not open; otherwise the caller
// owns the context and must free it.
AVCodecContext* openDecoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, stream->codecpar);
    // Packets arrive with times in the stream's time base, which the decoder needs to know when it
    // adjusts them, for instance after dropping priming samples.
    context->pkt_timebase = stream->time_base;
    // Freeing also sets context to null, so the return below reports the failure.
    if (avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

} // namespace

// Returns false only when the file cannot be opened. A missing stream or decoder still gives true,
// so callers check m_hasVideo and m_hasAudio. Frame counts, times and sound are added to what the
// object holds, so each load needs a fresh object.
bool DecodedMedia::load(const std::string& path, int32_t keepFrame)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
    {
        m_error = "cannot open " + path;
        return false;
    }
    avformat_find_stream_info(format, nullptr);
    m_format = format->iformat->name;
    // A negative index means the file has no such stream, and its part below is skipped.
    const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    if (videoIndex >= 0)
    {
        videoStream = format->streams[videoIndex];
        video = openDecoder(videoStream);
        m_hasVideo = video != nullptr;
        const AVCodecParameters* p = videoStream->codecpar;
        m_videoCodec = avcodec_get_name(p->codec_id);
        m_width = p->width;
        m_height = p->height;
        const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format));
        m_pixelFormat = name ? name : "";
        m_colorPrimaries = p->color_primaries;
        m_colorTransfer = p->color_trc;
        m_colorSpace = p->color_space;
        m_colorRange = p->color_range;
        m_frameRateNum = videoStream->avg_frame_rate.num;
        m_frameRateDen = videoStream->avg_frame_rate.den;
    }
    SwrContext* resampler = nullptr;
    AVStream* audioStream = nullptr;
    if (audioIndex >= 0)
    {
        AVStream* stream = format->streams[audioIndex];
        audioStream = stream;
        audio = openDecoder(stream);
        m_hasAudio = audio != nullptr;
        m_audioCodec = avcodec_get_name(stream->codecpar->codec_id);
        m_sampleRate = stream->codecpar->sample_rate;
        m_channels = stream->codecpar->ch_layout.nb_channels;
        if (audio)
        {
            AVChannelLayout stereo;
            av_channel_layout_default(&stereo, 2);
            // Input and output rates are equal, so only the sample format and channel layout
            // change and the sample count stays the same.
            swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, audio->sample_rate, &audio->ch_layout,
                                audio->sample_fmt, audio->sample_rate, 0, nullptr);
            swr_init(resampler);
        }
    }

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet may yield no frame or several, so this loops until the decoder has nothing more
    // to give. The single frame object is reused for both streams.
    auto takeFrames = [&](AVCodecContext* context, bool isVideo)
    {
        while (avcodec_receive_frame(context, frame) >= 0)
        {
            if (isVideo)
            {
                // Timestamps count units of the stream's time base: 512 at 1/15360 becomes about
                // 0.033 seconds.
                m_frameTimes.push_back(static_cast<double>(frame->best_effort_timestamp) *
                                       av_q2d(videoStream->time_base));
                // Compared before the count goes up, so keepFrame counts from 0. If the video has
                // fewer pictures, m_keptFrame stays empty.
                if (m_videoFrames == keepFrame)
                {
                    SwsContext* scaler = sws_getContext(
                        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                        frame->height, AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
                    // The matrix follows the picture's own tag: BT.709 if it says so, swscale's
                    // default otherwise. The source range follows its tag too, while the RGBA
                    // output is full range.
                    const int* table =
                        sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
                    sws_setColorspaceDetails(scaler, table, frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0, table, 1, 0,
                                             1 << 16, 1 << 16);
                    m_keptFrame.assign(static_cast<size_t>(frame->width) * frame->height * 4, 0);
                    uint8_t* planes[1] = {m_keptFrame.data()};
                    const int strides[1] = {frame->width * 4};
                    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    sws_freeContext(scaler);
                    if (frame->format == AV_PIX_FMT_YUV420P)
                    {
                        for (int plane = 0; plane < 3; ++plane)
                        {
                            // Chroma sizes round up, so a picture 5 pixels wide has U and V rows
                            // of (5 + 1) >> 1 = 3 values. Rows are copied one at a time because
                            // linesize may include padding.
                            const int shift = plane == 0 ? 0 : 1;
                            const int width = (frame->width + shift) >> shift;
                            const int height = (frame->height + shift) >> shift;
                            m_keptPlanes[plane].resize(static_cast<size_t>(width) * height);
                            for (int y = 0; y < height; ++y)
                                std::copy(frame->data[plane] + y * frame->linesize[plane],
                                          frame->data[plane] + y * frame->linesize[plane] + width,
                                          &m_keptPlanes[plane][static_cast<size_t>(y) * width]);
                        }
                    }
                }
                ++m_videoFrames;
            }
            else
            {
                const size_t at = m_audio.size();
                if (at == 0)
                    m_audioStart = static_cast<double>(frame->pts) * av_q2d(audioStream->time_base);
                // Makes room for the whole frame first, then cuts back to what was really
                // converted: 1024 samples need 2048 floats, and a failed conversion adds none.
                m_audio.resize(at + static_cast<size_t>(frame->nb_samples) * 2);
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(&m_audio[at])};
                const int got = swr_convert(resampler, out, frame->nb_samples,
                                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                m_audio.resize(at + static_cast<size_t>(got > 0 ? got : 0) * 2);
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0)
    {
        if (video && packet->stream_index == videoIndex && avcodec_send_packet(video, packet) >= 0)
            takeFrames(video, true);
        else if (audio && packet->stream_index == audioIndex && avcodec_send_packet(audio, packet) >= 0)
            takeFrames(audio, false);
        av_packet_unref(packet);
    }
    if (video)
    {
        // A null packet tells the decoder that the input has ended. Without it, pictures held back
        // for reordering would be missing from the count and the times.
        avcodec_send_packet(video, nullptr);
        takeFrames(video, true);
    }
    if (audio)
    {
        avcodec_send_packet(audio, nullptr);
        takeFrames(audio, false);
    }
    // These calls accept pointers that are still null, so a file without video or sound takes the
    // same way out.
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    return true;
}
