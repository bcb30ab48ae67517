"""The reading work of the SysEx report done with mido, as a peer for
bench/report_vs_peers: load the file, then list each track's number, message
count and name, and each SysEx message's position, length and first 20 bytes.

Run with /usr/bin/python3, which imports Debian's python3-mido.
"""
import sys

import mido


def main(path):
    midi = mido.MidiFile(path)
    lines = []
    for number, track in enumerate(midi.tracks, 1):
        lines.append(f"{number} Messages: {len(track)} Name: {track.name}")
        for position, message in enumerate(track, 1):
            if message.type == "sysex":
                data = message.data  # without F0 and F7
                shown = " ".join(f"{b:X}" for b in data[:20])
                lines.append(f"     No {position} - Length: {len(data) + 2} - F0 {shown}")
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
