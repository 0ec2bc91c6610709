#!/usr/bin/env python3
"""Matches of Varnok's playing levels (UCI_LimitStrength, UCI_Elo) through the real XBoard.

Plays Varnok at a rating against Stockfish at the same (or another) rating, both limited in
strength, on one thread each, without pondering or books; or Varnok at one rating against
Varnok at another, for the ladder of the levels. Both engines speak UCI through polyglot
(--protocol xb has Varnok speak xboard to XBoard itself). The games start from varied openings (the
first plies of the games of a PGN file), each opening played once with each colour, and run
as several XBoard matches side by side (two by default: one core per game). Prints the score
with its Elo difference and 95 % error bar, and keeps the games and logs in the output folder.

Not part of the test suite or CI: a match of 60 games at 10+0.1 takes about a quarter of an
hour of two cores. Run it under nice on a shared machine. The levels' strength rests on node
budgets, not on the machine's speed, so a loaded machine mostly slows the games down.

    tools/calibrate-levels.py --varnok build/varnok --elo 1400 --games 60 --out runs/sf1400
    tools/calibrate-levels.py --varnok build/varnok --elo 1400 --opponent varnok \\
        --opponent-elo 1700 --games 60 --out runs/ladder1400
    tools/calibrate-levels.py --summary runs/sf1400 [runs/...]   # the results of finished runs
    tools/calibrate-levels.py --table runs/sf1400 [runs/...]     # the same as Markdown rows

Needs xboard, polyglot, xvfb-run and, against it, Stockfish (Debian: xboard polyglot xvfb
stockfish).
"""

import argparse
import glob
import math
import os
import re
import shutil
import subprocess
import sys
import time

STOCKFISH = "/usr/games/stockfish"


def opening_lines(pgn_path, plies):
    """The first plies SAN moves of every game of the file, without repeats, in file order."""
    text = open(pgn_path, encoding="utf-8", errors="replace").read()
    lines, seen = [], set()
    for block in re.split(r"\n(?=\[Event )", text):
        movetext = "\n".join(l for l in block.splitlines() if not l.startswith("["))
        movetext = re.sub(r"\{[^}]*\}", " ", movetext)
        while re.search(r"\([^()]*\)", movetext):
            movetext = re.sub(r"\([^()]*\)", " ", movetext)
        tokens = [t for t in movetext.split()
                  if not re.fullmatch(r"\d+\.+|\$\d+|1-0|0-1|1/2-1/2|\*", t)]
        tokens = [re.sub(r"^\d+\.+", "", t) for t in tokens]
        if len(tokens) < plies:
            continue
        line = tuple(tokens[:plies])
        if line not in seen:
            seen.add(line)
            lines.append(line)
    return lines


def write_openings(path, lines):
    with open(path, "w") as out:
        for n, line in enumerate(lines, 1):
            out.write(f'[Event "opening {n}"]\n[Site "-"]\n[Date "????.??.??"]\n'
                      f'[Round "-"]\n[White "-"]\n[Black "-"]\n[Result "*"]\n\n')
            moves = []
            for i, san in enumerate(line):
                if i % 2 == 0:
                    moves.append(f"{i // 2 + 1}.")
                moves.append(san)
            out.write(" ".join(moves) + " *\n\n")


def engine_args(prefix, kind, elo, varnok, work, protocol):
    """XBoard's options for one engine: prefix "f" (first) or "s" (second). A UCI engine runs
    through polyglot, with its options in polyglot's settings file."""
    name = f"{'Varnok' if kind == 'varnok' else 'Stockfish'} {elo if elo else 'full'}"
    long = "first" if prefix == "f" else "second"
    if kind == "varnok" and protocol == "xb":
        args = [f"-{prefix}cp", f"{varnok} xb", f"-{prefix}d", work]
        if elo:
            args += [f"-{long}Options", f"UCI_LimitStrength=1,UCI_Elo={elo}"]
    else:
        ini = os.path.join(work, f"engine-{prefix}.ini")
        command = varnok if kind == "varnok" else STOCKFISH
        with open(ini, "w") as f:
            f.write("[PolyGlot]\n"
                    f"EngineName = {name}\nEngineDir = {work}\nEngineCommand = {command}\n"
                    "Book = false\nResign = false\nLog = false\n"
                    "[Engine]\nThreads = 1\nHash = 16\n"
                    f"UCI_LimitStrength = {'true' if elo else 'false'}\n"
                    + (f"UCI_Elo = {elo}\n" if elo else ""))
        args = [f"-{prefix}cp", f"polyglot {ini}", f"-{prefix}d", work]
    args += [f"-{prefix}n", name]
    return name, args


def run_instance(work, openings, games, first, second, tc, inc, limit):
    """Starts one XBoard match in its own folder; returns the process."""
    os.makedirs(work, exist_ok=True)
    out = open(os.path.join(work, "xboard.out"), "w")
    command = ["timeout", "-k", "10", str(limit), "xvfb-run", "-a", "xboard", "-noGUI",
               "-soundProgram", "", "-saveSettingsOnExit", "false",
               "-settingsFile", os.path.join(work, "xboard.settings"),
               *first, *second,
               "-matchMode", "true", "-matchGames", str(games),
               "-loadGameFile", openings, "-loadGameIndex", "-2",
               "-tc", tc, "-inc", str(inc), "-ponderNextMove", "false",
               "-autoCallFlag", "true", "-testClaims", "true", "-checkMates", "true",
               "-materialDraws", "true", "-trivialDraws", "true",
               "-adjudicateDrawMoves", "250", "-matchPause", "500",
               "-saveGameFile", os.path.join(work, "games.pgn"),
               "-debug", "-nameOfDebugFile", os.path.join(work, "debug.log")]
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out,
                            stderr=subprocess.STDOUT, cwd=work)


def finished(work):
    try:
        return "final score" in open(os.path.join(work, "xboard.out")).read()
    except OSError:
        return False


def read_results(folder, player):
    """(wins, draws, losses, forfeits) of player over every games.pgn below folder."""
    wins = draws = losses = forfeits = 0
    for path in sorted(glob.glob(os.path.join(folder, "**", "games.pgn"), recursive=True)):
        text = open(path, errors="replace").read()
        for block in re.split(r"\n(?=\[Event )", text):
            tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', block, re.M))
            result = tags.get("Result")
            if result not in ("1-0", "0-1", "1/2-1/2"):
                continue
            if re.search(r"time forfeit|loses on time|illegal|crash|disconnect", block, re.I):
                forfeits += 1
            white = tags.get("White") == player
            if result == "1/2-1/2":
                draws += 1
            elif (result == "1-0") == white:
                wins += 1
            else:
                losses += 1
    return wins, draws, losses, forfeits


def elo_of(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def summary(wins, draws, losses):
    """(games, score, Elo difference, 95 % half-width in Elo)."""
    n = wins + draws + losses
    if n == 0:
        return 0, 0.0, 0.0, 0.0
    s = (wins + draws / 2) / n
    var = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s ** 2) / n
    half = 1.96 * math.sqrt(var / n)
    low, high = elo_of(max(s - half, 0)), elo_of(min(s + half, 1))
    return n, s, elo_of(s), (high - low) / 2


def describe(folder, markdown=False):
    meta = dict(line.rstrip("\n").split("=", 1)
                for line in open(os.path.join(folder, "match.txt")) if "=" in line)
    w, d, l, forfeits = read_results(folder, meta["player"])
    n, s, elo, err = summary(w, d, l)
    if markdown:
        return (f"| {meta['player']} | {meta['opponent']} | {n} | +{w} ={d} -{l} | "
                f"{100 * s:.1f} % | {elo:+.0f} ± {err:.0f} |")
    return (f"{meta['player']:<16} vs {meta['opponent']:<16} games {n:3d}  +{w} ={d} -{l}  "
            f"score {100 * s:5.1f} %  Elo {elo:+6.0f} ± {err:3.0f}"
            + (f"  ({forfeits} on time or fault)" if forfeits else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--varnok", help="the engine binary")
    parser.add_argument("--elo", type=int, help="Varnok's rating (0: full strength)")
    parser.add_argument("--opponent", choices=["stockfish", "varnok"], default="stockfish")
    parser.add_argument("--opponent-elo", type=int, help="the opponent's rating (default --elo)")
    parser.add_argument("--protocol", choices=["uci", "xb"], default="uci",
                        help="Varnok's protocol: UCI through polyglot (default) or xboard")
    parser.add_argument("--games", type=int, default=60)
    parser.add_argument("--parallel", type=int, default=2, help="XBoard matches side by side")
    parser.add_argument("--tc", default="0:10", help="XBoard's -tc (default 0:10)")
    parser.add_argument("--inc", default="0.1", help="XBoard's -inc (default 0.1)")
    parser.add_argument("--openings", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "games.pgn"))
    parser.add_argument("--plies", type=int, default=8, help="plies of each opening")
    parser.add_argument("--skip", type=int, default=0, help="openings to pass over first")
    parser.add_argument("--out", help="folder for the games and logs (made new)")
    parser.add_argument("--summary", nargs="+", metavar="FOLDER",
                        help="only print the results of finished runs")
    parser.add_argument("--table", nargs="+", metavar="FOLDER",
                        help="the results of finished runs as Markdown table rows")
    args = parser.parse_args()

    if args.summary or args.table:
        for folder in args.summary or args.table:
            print(describe(folder, markdown=bool(args.table)))
        return 0
    if not args.varnok or args.elo is None or not args.out:
        parser.error("--varnok, --elo and --out are needed")
    # Debian puts the games and their engines in /usr/games.
    os.environ["PATH"] += os.pathsep + "/usr/games"
    for tool in ["xboard", "xvfb-run", "polyglot"]:
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed")
    varnok = os.path.abspath(args.varnok)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=False)
    opp_elo = args.elo if args.opponent_elo is None else args.opponent_elo

    # Each match plays its own openings, each twice with the colours reversed.
    per = [args.games // args.parallel + (1 if i < args.games % args.parallel else 0)
           for i in range(args.parallel)]
    per = [g + g % 2 for g in per]
    lines = opening_lines(args.openings, args.plies)[args.skip:]
    needed = sum(per) // 2
    if len(lines) < needed:
        sys.exit(f"only {len(lines)} openings of {args.plies} plies for {needed}")

    processes, start = [], 0
    for i, games in enumerate(per):
        work = os.path.join(out, f"match{i + 1}")
        os.makedirs(work)
        openings = os.path.join(work, "openings.pgn")
        write_openings(openings, lines[start:start + games // 2])
        start += games // 2
        player, first = engine_args("f", "varnok", args.elo, varnok, work, args.protocol)
        opponent, second = engine_args("s", args.opponent, opp_elo, varnok, work, args.protocol)
        if opponent == player:
            opponent += " (2)"
            second[-1] = opponent
        # A game of 10+0.1 lasts well under a minute; a hung match ends after four per game.
        limit = 240 * games
        processes.append((work, run_instance(work, openings, games, first, second,
                                             args.tc, args.inc, limit)))
    with open(os.path.join(out, "match.txt"), "w") as meta:
        meta.write(f"player={player}\nopponent={opponent}\ntc={args.tc}\ninc={args.inc}\n"
                   f"protocol={args.protocol}\n"
                   f"games={sum(per)}\nplies={args.plies}\nskip={args.skip}\n")

    # XBoard stays open after a match: it is ended once it has announced the final score.
    running = list(processes)
    while running:
        time.sleep(2)
        for item in list(running):
            work, process = item
            if process.poll() is not None or finished(work):
                time.sleep(1)
                if process.poll() is None:
                    process.terminate()
                    process.wait()
                running.remove(item)
    print(describe(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
