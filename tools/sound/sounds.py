"""The game's sound effects. Each function returns finished samples; the seeds
are fixed so every run writes the same files."""

import math
import os
import random

from .dsp import (RATE, apply, exp_decay, filtered, finish, hump, mix_into, n_samples, partials, silence, sine,
                  white_noise, write_wav)


def note(name):
    """Frequency of a note like 'C5' or 'F#6' (A4 = 440 Hz)."""
    names = {'C': -9, 'D': -7, 'E': -5, 'F': -4, 'G': -2, 'A': 0, 'B': 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith('#'):
        semis += 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12.0)


# -- swings: band-passed noise whose band sweeps up and back ---------------------

# A swing comes every second or so: it sits a few dB under the cuts and near misses it leads to.
SWING_PEAK_DBFS = -6.0


def swing(seed, duration, f_low, f_high, peak_at):
    rng = random.Random(seed)
    noise = white_noise(rng, duration)

    sweep = hump(duration, peak_at, 1.0)

    def centre(t):
        return f_low + (f_high - f_low) * sweep(t) ** 1.2

    body = filtered(noise, 'bandpass', centre, q=2.6, every=8)
    air = filtered(noise, 'bandpass', lambda t: centre(t) * 2.2, q=3.0, every=8)
    out = [b + 0.25 * a for b, a in zip(body, air)]
    out = filtered(out, 'lowpass', 6000)
    return finish(apply(out, hump(duration, peak_at, 1.6)), fade_out=0.02, peak_dbfs=SWING_PEAK_DBFS)


# -- wood cuts: teeth biting into wood, a knock, splinters ------------------------

def cut(seed, duration, bite_rate, knock_hz):
    rng = random.Random(seed)
    out = silence(duration)
    # the teeth: a train of short noise grains, slightly irregular
    t = 0.004
    while t < duration * 0.85:
        g_len = rng.uniform(0.006, 0.011)
        grain = white_noise(rng, g_len)
        grain = filtered(grain, 'bandpass', rng.uniform(1400, 3200), q=1.2, every=64)
        grain = apply(grain, exp_decay(g_len / 3, attack=0.0005))
        mix_into(out, grain, t, gain=rng.uniform(0.6, 1.0) * (1.0 - t / duration))
        t += 1.0 / bite_rate * rng.uniform(0.8, 1.25)
    # a woody knock under it
    knock = sine(lambda tt: knock_hz * (1.0 - 0.35 * min(1.0, tt / 0.05)), 0.09)
    knock = apply(knock, exp_decay(0.03, attack=0.001))
    mix_into(out, knock, 0.0, gain=0.9)
    thud = filtered(white_noise(rng, 0.08), 'lowpass', 700)
    mix_into(out, apply(thud, exp_decay(0.025)), 0.0, gain=1.6)
    # a few splinter crackles
    for _ in range(6):
        at = rng.uniform(0.02, duration * 0.8)
        c = filtered(white_noise(rng, 0.004), 'highpass', 4000)
        mix_into(out, apply(c, exp_decay(0.0012)), at, gain=rng.uniform(0.4, 0.8))
    out = filtered(out, 'lowpass', 9000)
    out = apply(out, lambda tt: 1.0 if tt < duration * 0.55 else max(0.0, 1 - (tt - duration * 0.55) / (duration * 0.45)))
    return finish(out, fade_out=0.02)


# -- steel: a clang with inharmonic partials ---------------------------------------

BAR = [1.0, 2.756, 5.404, 8.933, 13.344]  # modes of a free metal bar


def clang(seed, f0, duration, brightness=1.0):
    rng = random.Random(seed)
    ratios = []
    amps = []
    decays = []
    for k, r in enumerate(BAR):
        for j, d in enumerate((1.0, 1.0 + rng.uniform(0.003, 0.009))):  # pairs that beat
            ratios.append(r * d)
            amps.append((0.9 ** k) * (0.7 if j else 1.0) * (brightness if k >= 2 else 1.0))
            decays.append(duration * 0.55 / (1 + 0.7 * k) * rng.uniform(0.85, 1.15))
    ratios.append(1.502)
    amps.append(0.35)
    decays.append(duration * 0.2)
    out = partials(f0, ratios, amps, decays, duration, phases=[rng.uniform(0, 6.28) for _ in ratios])
    hit = filtered(white_noise(rng, 0.012), 'highpass', 2500)
    mix_into(out, apply(hit, exp_decay(0.003, attack=0.0003)), 0.0, gain=2.5)
    body = sine(f0 * 0.5, 0.12)
    mix_into(out, apply(body, exp_decay(0.035)), 0.0, gain=1.2)
    return out


def steel(seed, f0, duration):
    return finish(clang(seed, f0, duration), fade_out=0.04)


# -- near misses: a bright rising bell ---------------------------------------------

def bell(freq, seconds, rng):
    return partials(freq, [1.0, 2.0, 3.01, 4.17, 5.43], [1.0, 0.45, 0.22, 0.12, 0.07],
                    [0.32, 0.18, 0.1, 0.07, 0.05], seconds, phases=[rng.uniform(0, 6.28) for _ in range(5)])


def chime(seed, notes, spacing, duration):
    rng = random.Random(seed)
    out = silence(duration)
    for i, n in enumerate(notes):
        b = bell(note(n), duration - i * spacing, rng)
        mix_into(out, apply(b, exp_decay(10.0, attack=0.003)), i * spacing, gain=0.8 + 0.2 * i)
    sparkle = filtered(white_noise(rng, 0.05), 'highpass', 7000)
    mix_into(out, apply(sparkle, exp_decay(0.012)), len(notes) * spacing * 0.6, gain=0.25)
    return finish(out, fade_out=0.05)


# -- interface ---------------------------------------------------------------------

def click():
    rng = random.Random(5)
    duration = 0.06
    out = silence(duration)
    tick = sine(lambda t: 1500 - 600 * min(1.0, t / 0.015), duration)
    mix_into(out, apply(tick, exp_decay(0.008, attack=0.0005)))
    body = sine(320, duration)
    mix_into(out, apply(body, exp_decay(0.01, attack=0.0005)), gain=0.6)
    n = filtered(white_noise(rng, 0.003), 'highpass', 3000)
    mix_into(out, apply(n, exp_decay(0.001)), gain=0.5)
    return finish(out, fade_in=0.0005, fade_out=0.01)


# -- an ignored tap: a short, soft, dull knock --------------------------------------

# Well under the swing it stands in for: it only tells the player that the tap was heard.
IGNORED_TAP_PEAK_DBFS = -14.0


def tap_ignored():
    duration = 0.07
    out = silence(duration)
    knock = sine(lambda t: 260 - 90 * min(1.0, t / 0.04), duration)
    mix_into(out, apply(knock, exp_decay(0.014, attack=0.001)))
    over = sine(lambda t: 520 - 180 * min(1.0, t / 0.04), duration)
    mix_into(out, apply(over, exp_decay(0.006, attack=0.001)), gain=0.25)
    out = filtered(out, 'lowpass', 1800)
    return finish(out, fade_in=0.001, fade_out=0.015, peak_dbfs=IGNORED_TAP_PEAK_DBFS)


def marimba(freq, seconds, rng):
    return partials(freq, [1.0, 3.93, 9.97], [1.0, 0.35, 0.1], [0.28, 0.06, 0.02], seconds,
                    phases=[rng.uniform(0, 6.28) for _ in range(3)])


def unlock():
    rng = random.Random(6)
    duration = 0.85
    out = silence(duration)
    notes = ['C5', 'E5', 'G5', 'C6', 'E6']
    spacing = 0.085
    for i, n in enumerate(notes):
        f = note(n)
        tone = marimba(f, duration - i * spacing, rng)
        shimmer = bell(f * 2, duration - i * spacing, rng)
        mix_into(out, tone, i * spacing, gain=0.9)
        mix_into(out, shimmer, i * spacing, gain=0.25 + 0.05 * i)
    # the last note rings a little longer, with a soft sparkle on top
    last = bell(note('C7'), duration - 0.4, rng)
    mix_into(out, apply(last, exp_decay(0.25)), 0.4, gain=0.25)
    return finish(out, fade_out=0.08)


# -- death: a crash of steel, noise and a low thump --------------------------------

def death():
    rng = random.Random(7)
    duration = 0.9
    out = clang(71, 330, duration, brightness=0.8)
    crash = white_noise(rng, duration)
    crash = filtered(crash, 'lowpass', lambda t: 5000 * math.exp(-t / 0.25) + 400)
    mix_into(out, apply(crash, exp_decay(0.18, attack=0.001)), 0.0, gain=1.3)
    thump = sine(lambda t: 95 * math.exp(-t / 0.12) + 40, 0.35)
    mix_into(out, apply(thump, exp_decay(0.1, attack=0.001)), 0.0, gain=2.2)
    # debris: small pings scattered after the crash
    for _ in range(7):
        at = rng.uniform(0.08, 0.55)
        ping = partials(rng.uniform(1800, 3600), [1.0, 2.76], [1.0, 0.4], [0.03, 0.015], 0.1)
        mix_into(out, ping, at, gain=rng.uniform(0.15, 0.35))
    return finish(out, fade_out=0.08)


# -- a new best score: a bright rising fanfare with a sparkle on top ----------------

def new_best():
    rng = random.Random(8)
    duration = 1.0
    out = silence(duration)
    notes = ['G5', 'C6', 'E6', 'G6']
    spacing = 0.09
    for i, n in enumerate(notes):
        f = note(n)
        length = duration - i * spacing
        mix_into(out, marimba(f, length, rng), i * spacing, gain=0.8)
        mix_into(out, bell(f, length, rng), i * spacing, gain=0.35 + 0.1 * i)
    # the top note held as a chord, then a shower of sparkles
    top = i * spacing + 0.1
    for n in ('C7', 'E7'):
        mix_into(out, apply(bell(note(n), duration - top, rng), exp_decay(0.35)), top, gain=0.3)
    for _ in range(9):
        at = rng.uniform(top, duration * 0.8)
        s = filtered(white_noise(rng, 0.03), 'highpass', 6500)
        mix_into(out, apply(s, exp_decay(0.008)), at, gain=rng.uniform(0.15, 0.3))
    return finish(out, fade_out=0.1)


# -- the ambient bed: soft wind over a faint, slowly breathing drone -----------------

# Under ten seconds, like every clip of the game; the slow swells hide the repeat.
AMBIENT_SECONDS = 9.6
AMBIENT_PEAK_DBFS = -18.0


def ambient():
    """A seamless loop: every tone and every slow swell makes whole cycles in the loop's length,
    and the wind (noise) is cross-faded from its tail into its head."""
    rng = random.Random(9)
    length = AMBIENT_SECONDS
    fade = 1.5
    n = n_samples(length)

    def cycles(k):
        return k / length  # a frequency with k whole cycles in the loop

    def tone(hz):
        return cycles(round(hz * length))  # the nearest frequency that loops

    # the drone: a soft open fifth with a slow beat, each voice swelling at its own slow rate
    drone = [0.0] * n
    voices = [(tone(55.0), 1.0, 1, 0.0), (tone(55.2), 0.6, 1, 1.3), (tone(82.5), 0.5, 2, 2.1),
              (tone(110.0), 0.25, 1, 4.0), (tone(165.0), 0.12, 3, 0.7)]
    for f, amp, swell, phase in voices:
        w = 2 * math.pi * f / RATE
        sw = 2 * math.pi * cycles(swell) / RATE
        for i in range(n):
            drone[i] += amp * math.sin(w * i + phase) * (0.55 + 0.45 * math.sin(sw * i + phase))

    # the wind: noise through a low band that drifts, longer than the loop by the cross-fade
    total = n + n_samples(fade)
    noise = white_noise(rng, total / RATE)
    gust = lambda t: 0.6 + 0.4 * math.sin(2 * math.pi * cycles(2) * t) * math.sin(2 * math.pi * cycles(1) * t + 0.8)
    centre = lambda t: 380 + 220 * math.sin(2 * math.pi * cycles(3) * t + 1.1)
    wind = filtered(noise, 'bandpass', centre, q=0.9, every=64)
    wind = filtered(wind, 'lowpass', 1400)
    wind = apply(wind, gust)
    head = n_samples(fade)
    looped = wind[:n]
    for i in range(head):
        a = i / head
        gain_in = math.sin(a * math.pi / 2)
        gain_out = math.cos(a * math.pi / 2)
        looped[i] = wind[i] * gain_in + wind[n + i] * gain_out

    out = [d * 0.35 + w * 1.0 for d, w in zip(drone, looped)]
    mean = sum(out) / n
    out = [v - mean for v in out]
    peak = max(abs(v) for v in out)
    k = 10 ** (AMBIENT_PEAK_DBFS / 20.0) / peak
    return [v * k for v in out]


def catalogue():
    return [
        ('swing_1', lambda: swing(11, 0.18, 350, 1900, 0.40)),
        ('swing_2', lambda: swing(12, 0.21, 300, 2400, 0.35)),
        ('swing_3', lambda: swing(13, 0.24, 260, 1600, 0.45)),
        ('cut_1', lambda: cut(21, 0.20, 95, 190)),
        ('cut_2', lambda: cut(22, 0.21, 80, 165)),
        ('cut_3', lambda: cut(23, 0.19, 110, 210)),
        ('steel_1', lambda: steel(31, 520, 0.5)),
        ('steel_2', lambda: steel(32, 415, 0.55)),
        ('near_miss_1', lambda: chime(41, ['E6', 'B6'], 0.07, 0.45)),
        ('near_miss_2', lambda: chime(42, ['G6', 'C7', 'E7'], 0.055, 0.5)),
        ('click', click),
        ('tap_ignored', tap_ignored),
        ('unlock', unlock),
        ('death', death),
        ('new_best', new_best),
        ('ambient', ambient),
    ]


def generate_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    names = []
    for name, make in catalogue():
        samples = make()
        write_wav(os.path.join(out_dir, name + '.wav'), samples)
        names.append((name, len(samples) / RATE))
    known = set(n + '.wav' for n, _ in names)
    for f in sorted(os.listdir(out_dir)):
        if f not in known:
            print('generate_all: note: %s in %s is not made by the generators' % (f, out_dir))
    return names

