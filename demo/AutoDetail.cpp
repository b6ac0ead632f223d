#include "demo/AutoDetail.h"

AutoDetail::AutoDetail(double targetMs, int32_t startDetail, bool supersampling)
    : m_targetMs(targetMs), m_detail(startDetail), m_supersampling(supersampling)
{
}

void AutoDetail::changed(double nowMs)
{
    m_lastChangeMs = nowMs;
    m_haveAverage = false; // judge the new setting by its own frames
}

int32_t AutoDetail::update(double frameMs, double nowMs, double swapMs)
{
    if (m_supersampling)
        frameMs -= swapMs;
    // An average over the last dozen frames or so: one slow frame does not decide.
    constexpr double kWeight = 0.125;
    m_averageMs = m_haveAverage ? m_averageMs + kWeight * (frameMs - m_averageMs) : frameMs;
    m_haveAverage = true;
    if (nowMs - m_lastChangeMs < kMinimumIntervalMs)
        return m_detail;
    if (m_supersample > 1)
    {
        if (m_averageMs > kCoarserAbove * m_targetMs)
        {
            // What supersampling was seen to cost, for the next time it might be taken.
            if (m_averageBefore > 0.0)
                m_supersampleCost = m_averageMs / m_averageBefore;
            m_supersample = 1;
            changed(nowMs);
        }
    }
    else if (m_averageMs > kCoarserAbove * m_targetMs && m_detail < 8)
    {
        m_detail *= 2;
        changed(nowMs);
    }
    else if (m_averageMs < kFinerBelow * m_targetMs && m_detail > 1)
    {
        m_detail /= 2;
        changed(nowMs);
    }
    else if (m_supersampling && m_detail == 1 && m_averageMs * m_supersampleCost < kSupersampleFill * m_targetMs)
    {
        m_averageBefore = m_averageMs;
        m_supersample = kSupersample;
        changed(nowMs);
    }
    return m_detail;
}
