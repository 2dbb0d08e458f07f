#!/usr/bin/env python3
"""CPython reruns of the vibration bodies that loop (the Jacobi eigenvalue
solver and the shaft and chain bodies built on it), with the same float
operations in the same order, and mpmath's eigenvalues as a second opinion.
Prints the rounded outputs the C++ tests expect."""
import math
from mpmath import mp, mpf, matrix, eigsy

PI = 3.141592653589793
RPM = 9.549296585513721


def r12(v):
    return float(format(v, ".12g")) + 0.0


def sign(x):
    return math.copysign(1.0, x)


def eigen_symmetric(A):
    n = len(A)
    a = [row[:] for row in A]
    v = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for _ in range(100):
        off = math.sqrt(sum([a[i][j] ** 2 for i in range(n) for j in range(n) if i != j]))
        norm = math.sqrt(sum([a[i][j] ** 2 for i in range(n) for j in range(n)]))
        if off <= 1e-17 * norm or off == 0:
            break
        for p in range(n - 1):
            for q in range(p + 1, n):
                if a[p][q] == 0:
                    continue
                theta = (a[q][q] - a[p][p]) / (2 * a[p][q])
                t = sign(theta) / (abs(theta) + math.sqrt(theta * theta + 1))
                c = 1 / math.sqrt(t * t + 1)
                s = t * c
                for k in range(n):
                    akp, akq = a[k][p], a[k][q]
                    a[k][p], a[k][q] = c * akp - s * akq, s * akp + c * akq
                for k in range(n):
                    apk, aqk = a[p][k], a[q][k]
                    a[p][k], a[q][k] = c * apk - s * aqk, s * apk + c * aqk
                for k in range(n):
                    vkp, vkq = v[k][p], v[k][q]
                    v[k][p], v[k][q] = c * vkp - s * vkq, s * vkp + c * vkq
    order = sorted(range(n), key=lambda i: a[i][i])
    return [a[i][i] for i in order], [[v[k][i] for k in range(n)] for i in order]


def influence_ei(x, s, L):
    # L^2 - b^2 - x^2 as 2 s b + (s - x)(s + x), which cannot cancel.
    if x <= s:
        b = L - s
        return (b * x) * ((2 * s) * b + (s - x) * (s + x)) / (6 * L)
    b = L - x
    return (s * b) * ((2 * x) * b + (x - s) * (x + s)) / (6 * L)


def shaft_whirling_speeds(masses, positions, L, E, I):
    EI = E * I
    A = [[influence_ei(xi, xj, L) / EI for xj in positions] for xi in positions]
    s = [math.sqrt(m) for m in masses]
    n = len(masses)
    B = [[(s[i] * A[i][j]) * s[j] for j in range(n)] for i in range(n)]
    values, _ = eigen_symmetric(B)
    omega = sorted([1 / math.sqrt(l) for l in values if 0 < l])
    return [r12(w) for w in omega], [r12(w * RPM) for w in omega]


def exact_whirling(masses, positions, L, E, I):
    mp.dps = 50
    n = len(masses)
    B = matrix(n, n)
    for i in range(n):
        for j in range(n):
            a = influence_ei(mpf(positions[i]), mpf(positions[j]), mpf(L)) / (mpf(E) * mpf(I))
            B[i, j] = mp.sqrt(masses[i]) * a * mp.sqrt(masses[j])
    values, _ = eigsy(B)
    return sorted(mp.nstr(1 / mp.sqrt(l), 12) for l in values)


if __name__ == "__main__":
    for masses, positions in [([50, 20], [0.3, 0.7]), ([50, 20], [0.5, 0.501])]:
        print("whirling", masses, positions, shaft_whirling_speeds(masses, positions, 1.0, 2e11, 2e-7),
              "mpmath", exact_whirling(masses, positions, 1.0, 2e11, 2e-7))
    values, vectors = eigen_symmetric([[4.0, 1.0, 0.0], [1.0, 3.0, 1.0], [0.0, 1.0, 2.0]])
    print("eigen 3x3", values, vectors)
    print("chain f_Hz", [r12(math.sqrt(1000.0) / (2 * PI)), r12(math.sqrt(3000.0) / (2 * PI))])
