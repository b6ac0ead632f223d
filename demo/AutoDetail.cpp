#include "demo/AutoDetail.h"

AutoDetail::AutoDetail(double targetMs, int32_t startDetail) : m_targetMs(targetMs), m_detail(startDetail) {}

int32_t AutoDetail::update(double frameMs, double nowMs)
{
    // An average over the last dozen frames or so: one slow frame does not decide.
    constexpr double kWeight = 0.125;
    m_averageMs = m_haveAverage ? m_averageMs + kWeight * (frameMs - m_averageMs) : frameMs;
    m_haveAverage = true;
    if (nowMs - m_lastChangeMs < kMinimumIntervalMs)
        return m_detail;
    if (m_averageMs > kCoarserAbove * m_targetMs && m_detail < 8)
    {
        m_detail *= 2;
        m_lastChangeMs = nowMs;
        m_haveAverage = false; // judge the new setting by its own frames
    }
    else if (m_averageMs < kFinerBelow * m_targetMs && m_detail > 1)
    {
        m_detail /= 2;
        m_lastChangeMs = nowMs;
        m_haveAverage = false;
    }
    return m_detail;
}
