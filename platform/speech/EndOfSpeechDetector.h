#pragma once

// Tells when a speaker has fallen silent, from the input level of consecutive 50 ms blocks (0…90).
// A block is speech when it stands well above the background, which follows the quietest recent blocks.
// Recording ends after some speech followed by a long pause, or when no speech has come at all for a while.
class EndOfSpeechDetector {
public:
    static constexpr float kBlockSeconds = 0.05f;
    static constexpr float kSpeechAboveBackground = 15.0f; // dB
    static constexpr float kSpeechFloor = 30.0f;           // never speech below -60 dBFS
    static constexpr int kSpeechBlocksNeeded = 4;          // 200 ms of speech before an end can come
    static constexpr int kPauseBlocks = 30;                // 1.5 s of pause ends the utterance
    static constexpr int kNoSpeechBlocks = 100;            // 5 s without speech: nobody is talking

    // Adds one block; true once the utterance has ended (and from then on).
    bool addBlock(float level);
    bool hasHeardSpeech() const { return m_speechBlocks >= kSpeechBlocksNeeded; }
    // True once the end came because nothing was said.
    bool heardNothing() const { return m_ended && !hasHeardSpeech(); }

private:
    float m_background = 15.0f; // a quiet room, until quieter blocks come
    int m_speechBlocks = 0;
    int m_pauseBlocks = 0;
    int m_blocks = 0;
    bool m_ended = false;
};
