/*
 * Classifies each 50 ms block against a slowly rising background level; once ended, it stays
 * ended.
 */
#include "platform/speech/EndOfSpeechDetector.h"

#include <algorithm>

bool EndOfSpeechDetector::addBlock(float level)
{
    if (m_ended)
        return true;
    if (level < m_background)
        m_background = level;
    else
        m_background = std::min(level, m_background + 0.2f); // rises slowly: 4 dB a second
    // Example: with background 15, a level-40 block first raises it to 15.2, so the threshold is
    // max(30, 30.2) and the block counts as speech.
    const bool speech = level >= std::max(kSpeechFloor, m_background + kSpeechAboveBackground);
    if (speech) {
        ++m_speechBlocks;
        m_pauseBlocks = 0;
    } else if (hasHeardSpeech()) {
        ++m_pauseBlocks;
    }
    ++m_blocks;
    m_ended = hasHeardSpeech() ? m_pauseBlocks >= kPauseBlocks : m_blocks >= kNoSpeechBlocks;
    return m_ended;
}
