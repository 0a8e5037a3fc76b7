// The generator's fingerprint: a hash of 100,000 questions drawn from fixed seeds.
#pragma once

// Prints the hashes; with everyQuestion also one line per question: number, draws, texts.
int printFingerprint(bool everyQuestion);
