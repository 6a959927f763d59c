#!/usr/bin/env python3
"""A short outside player for getaway's live mode (--remote).

It starts the game headless in a data directory of its own, reads the state line the game writes
every few frames, and walks the boss out of the mansion through the on-screen stick: a finger goes
down on the stick's area, drags up the screen, holds, and lifts. It prints what it saw as one JSON
object and exits 0 when the boss walked, 1 when he did not, 2 when the game misbehaved.

    tools/remote_client.py --binary build/app/getaway
"""
import argparse
import json
import math
import subprocess
import sys
import tempfile


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default="build/app/getaway", help="the getaway program")
    ap.add_argument("--every", type=int, default=6, help="frames between state lines")
    ap.add_argument("--seconds", type=float, default=4.0, help="game seconds to play")
    args = ap.parse_args()

    with tempfile.TemporaryDirectory() as data:
        game = subprocess.Popen(
            [args.binary, "--headless", "--remote", "--remote-every", str(args.every), "--data-dir", data],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)

        def send(event):
            game.stdin.write(json.dumps(event) + "\n")
            game.stdin.flush()

        def state():
            line = game.stdout.readline()
            if not line:
                raise RuntimeError("the game ended before its time")
            return json.loads(line)

        try:
            first = state()
            start = first["boss"]["position"]
            # The stick floats: it appears where the finger goes down, and the drag is its value.
            send({"finger": 0, "phase": "down", "x": 360, "y": 1000})
            send({"finger": 0, "phase": "move", "x": 360, "y": 820})
            last = first
            while last.get("time", 0) < args.seconds:
                last = state()
            walked = math.dist(start, last["boss"]["position"])
            send({"finger": 0, "phase": "up", "x": 360, "y": 820})
            send({"finger": 0, "phase": "jump"})   # a bad line: the game answers with an error
            answer = None
            for _ in range(100):
                line = state()
                if "error" in line:
                    answer = line["error"]
                    break
            game.stdin.close()   # the end of input ends the game
            game.wait(timeout=10)
        except (RuntimeError, ValueError, KeyError, subprocess.TimeoutExpired) as e:
            game.kill()
            print(json.dumps({"failure": str(e)}))
            return 2

        print(json.dumps({"walked": round(walked, 2), "error": answer, "exitCode": game.returncode}))
        return 0 if walked > 1 and answer and game.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
