"""Small sound-synthesis toolkit on the standard library: oscillators, noise,
filters, envelopes, and a WAV writer that normalises and fades."""

import math
import struct
import wave

RATE = 44100
PEAK_DBFS = -1.0
TAU = 2 * math.pi


def n_samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * n_samples(seconds)


def mix_into(dst, src, at=0.0, gain=1.0):
    """Add src into dst starting at `at` seconds; dst grows if needed."""
    start = n_samples(at)
    end = start + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


# -- sources ------------------------------------------------------------------

def white_noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(n_samples(seconds))]


def sine(freq, seconds, phase=0.0):
    """freq: a number or a function of time in seconds."""
    out = []
    ph = phase
    n = n_samples(seconds)
    for i in range(n):
        f = freq(i / RATE) if callable(freq) else freq
        out.append(math.sin(ph))
        ph += TAU * f / RATE
    return out


def partials(f0, ratios, amps, decays, seconds, detune=None, phases=None, attack=0.0015):
    """A sum of exponentially decaying sines: the basis of bells and clangs.
    A short raised-cosine attack keeps the onset from clicking."""
    n = n_samples(seconds)
    out = [0.0] * n
    for k, (r, a, d) in enumerate(zip(ratios, amps, decays)):
        f = f0 * r * (detune[k] if detune else 1.0)
        if f >= RATE / 2 * 0.95:
            continue
        w = TAU * f / RATE
        ph = phases[k] if phases else 0.0
        k_dec = math.exp(-1.0 / (d * RATE))
        env = a
        for i in range(n):
            out[i] += env * math.sin(ph + w * i)
            env *= k_dec
    na = min(n, n_samples(attack))
    for i in range(na):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / na)
    return out


# -- filters ------------------------------------------------------------------

class Biquad:
    """RBJ cookbook biquad; coefficients may be changed every sample."""

    def __init__(self):
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.b0 = self.b1 = self.b2 = self.a1 = self.a2 = 0.0

    def set(self, kind, freq, q):
        freq = max(10.0, min(freq, RATE * 0.45))
        w0 = TAU * freq / RATE
        cw, sw = math.cos(w0), math.sin(w0)
        alpha = sw / (2 * q)
        if kind == 'lowpass':
            b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        elif kind == 'highpass':
            b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        elif kind == 'bandpass':  # constant 0 dB peak gain
            b0, b1, b2 = alpha, 0.0, -alpha
        else:
            raise ValueError(kind)
        a0 = 1 + alpha
        self.b0, self.b1, self.b2 = b0 / a0, b1 / a0, b2 / a0
        self.a1, self.a2 = -2 * cw / a0, (1 - alpha) / a0

    def step(self, x):
        y = self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def filtered(samples, kind, freq, q=0.707, every=16):
    """Filter with a fixed or time-varying cut-off (freq: number or function of seconds)."""
    f = Biquad()
    out = []
    for i, x in enumerate(samples):
        if i % every == 0:
            f.set(kind, freq(i / RATE) if callable(freq) else freq, q(i / RATE) if callable(q) else q)
        out.append(f.step(x))
    return out


# -- envelopes ----------------------------------------------------------------

def apply(samples, env):
    """Multiply by env(t) with t in seconds."""
    return [v * env(i / RATE) for i, v in enumerate(samples)]


def exp_decay(tau, attack=0.002):
    def env(t):
        a = min(1.0, t / attack) if attack > 0 else 1.0
        return a * math.exp(-t / tau)
    return env


def hump(duration, peak_at=0.4, power=1.0):
    """Rises smoothly to 1 at peak_at (fraction) and falls back to 0 at the end."""
    def env(t):
        u = t / duration
        if u <= 0 or u >= 1:
            return 0.0
        if u < peak_at:
            v = math.sin(math.pi / 2 * u / peak_at)
        else:
            v = math.cos(math.pi / 2 * (u - peak_at) / (1 - peak_at))
        return v ** power
    return env


# -- output ---------------------------------------------------------------------

def finish(samples, fade_in=0.002, fade_out=0.015, peak_dbfs=PEAK_DBFS):
    """Remove DC, fade both ends and normalise the peak."""
    n = len(samples)
    mean = sum(samples) / n
    out = [v - mean for v in samples]
    fi = max(1, n_samples(fade_in))
    fo = max(1, n_samples(fade_out))
    for i in range(min(fi, n)):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fi)
    for i in range(min(fo, n)):
        out[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fo)
    peak = max(abs(v) for v in out)
    target = 10 ** (peak_dbfs / 20.0)
    k = target / peak if peak > 0 else 1.0
    return [v * k for v in out]


def write_wav(path, samples):
    """44.1 kHz, mono, 16-bit PCM."""
    frames = bytearray()
    for v in samples:
        s = int(round(v * 32767.0))
        s = max(-32767, min(32767, s))
        frames += struct.pack('<h', s)
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
