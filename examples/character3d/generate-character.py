#!/usr/bin/env python3
# Copyright (C) 2026 The Morvane Authors
# SPDX-License-Identifier: BSD-3-Clause
"""Writes a small rigged, skinned glTF 2.0 character with its motion clips.

The figure is a box man: hips, spine, head, two arms (shoulder and elbow joints) and two legs
(hip and knee joints), one box per bone, each vertex skinned to its bone. It faces +Z with Y up.
Clips, in file order (balsam names the Timelines timeline0..4 in this order):
  idle 1.6 s, walk 0.8 s, run 0.5 s, wave 1.0 s, nod 2.0 s.
Walk and run share their phase: at phase 0.25 the left leg is furthest forward. Every clip animates
the rotation of every joint and the position of the hips, none of them the identity (balsam
drops a channel that holds the identity throughout), so blended clips hold the same properties.
Usage: generate-character.py OUTPUT.gltf
"""

import base64
import json
import math
import struct
import sys

# name, parent, offset from the parent (metres), box under the joint: (centre, size)
JOINTS = [
    ("hips", None, (0.0, 1.0, 0.0), ((0.0, 0.0, 0.0), (0.34, 0.18, 0.2))),
    ("spine", "hips", (0.0, 0.1, 0.0), ((0.0, 0.27, 0.0), (0.38, 0.5, 0.22))),
    ("head", "spine", (0.0, 0.58, 0.0), ((0.0, 0.14, 0.0), (0.22, 0.26, 0.24))),
    ("shoulder_L", "spine", (0.25, 0.48, 0.0), ((0.0, -0.15, 0.0), (0.1, 0.32, 0.1))),
    ("elbow_L", "shoulder_L", (0.0, -0.3, 0.0), ((0.0, -0.14, 0.0), (0.08, 0.3, 0.08))),
    ("shoulder_R", "spine", (-0.25, 0.48, 0.0), ((0.0, -0.15, 0.0), (0.1, 0.32, 0.1))),
    ("elbow_R", "shoulder_R", (0.0, -0.3, 0.0), ((0.0, -0.14, 0.0), (0.08, 0.3, 0.08))),
    ("hip_L", "hips", (0.1, -0.08, 0.0), ((0.0, -0.22, 0.0), (0.13, 0.44, 0.13))),
    ("knee_L", "hip_L", (0.0, -0.44, 0.0), ((0.0, -0.22, 0.03), (0.11, 0.44, 0.16))),
    ("hip_R", "hips", (-0.1, -0.08, 0.0), ((0.0, -0.22, 0.0), (0.13, 0.44, 0.13))),
    ("knee_R", "hip_R", (0.0, -0.44, 0.0), ((0.0, -0.22, 0.03), (0.11, 0.44, 0.16))),
]
JOINT_INDEX = {joint[0]: index for index, joint in enumerate(JOINTS)}

# Three materials, so that the waving arm and the legs read apart from the body.
MATERIALS = [("body", (0.85, 0.62, 0.42, 1.0)), ("arm", (0.25, 0.55, 0.85, 1.0)),
             ("legs", (0.3, 0.3, 0.36, 1.0))]
MATERIAL_OF = {"shoulder_L": 1, "elbow_L": 1, "shoulder_R": 1, "elbow_R": 1,
               "hip_L": 2, "knee_L": 2, "hip_R": 2, "knee_R": 2}

KEYS_PER_CLIP = 17


def quaternion(x=0.0, y=0.0, z=0.0):
    """The rotation by x, then y, then z radians about the fixed axes, as glTF's (x, y, z, w)."""
    def axis(angle, index):
        q = [0.0, 0.0, 0.0, math.cos(angle / 2)]
        q[index] = math.sin(angle / 2)
        return q

    def multiply(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return [aw * bx + ax * bw + ay * bz - az * by,
                aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw,
                aw * bw - ax * bx - ay * by - az * bz]

    return multiply(axis(z, 2), multiply(axis(y, 1), axis(x, 0)))


def stride(phase, swing, knee, arm, elbow, lean, bob):
    """A walking or running pose at phase (0..1): legs swing about X, arms against them."""
    s = math.sin(2 * math.pi * phase)
    lift_l = max(0.0, math.sin(2 * math.pi * phase + math.pi * 0.5))
    lift_r = max(0.0, math.sin(2 * math.pi * phase + math.pi * 1.5))
    return {
        "hips": (quaternion(y=0.08 * s), (0.0, 1.0 - bob * 0.5 + bob * math.cos(4 * math.pi * phase), 0.0)),
        "spine": quaternion(x=lean, y=-0.12 * s),
        "head": quaternion(x=-lean * 0.6, y=0.05 * s),
        "shoulder_L": quaternion(x=arm * s, z=0.08),
        "elbow_L": quaternion(x=-elbow),
        "shoulder_R": quaternion(x=-arm * s, z=-0.08),
        "elbow_R": quaternion(x=-elbow),
        "hip_L": quaternion(x=-swing * s),
        "knee_L": quaternion(x=knee * lift_l),
        "hip_R": quaternion(x=swing * s),
        "knee_R": quaternion(x=knee * lift_r),
    }


def idle(phase):
    b = math.sin(2 * math.pi * phase)
    return {
        "hips": (quaternion(y=0.03 * math.cos(2 * math.pi * phase)), (0.0, 0.99 + 0.005 * b, 0.0)),
        "spine": quaternion(x=-0.03 * b),
        "head": quaternion(x=0.04 * b, y=0.1 * math.sin(2 * math.pi * phase + 1.0)),
        "shoulder_L": quaternion(x=0.03 * b, z=0.12),
        "elbow_L": quaternion(x=-0.15),
        "shoulder_R": quaternion(x=0.03 * b, z=-0.12),
        "elbow_R": quaternion(x=-0.15),
        "hip_L": quaternion(z=0.04),
        "knee_L": quaternion(x=0.03),
        "hip_R": quaternion(z=-0.04),
        "knee_R": quaternion(x=0.03),
    }


def wave(phase):
    # The whole body leans while the left arm waves overhead: a mask keeps only the arm.
    pose = idle(0.0)
    pose["hips"] = (quaternion(z=0.1), (0.05, 0.98, 0.0))
    pose["spine"] = quaternion(z=-0.2)
    pose["head"] = quaternion(z=0.25)
    pose["shoulder_L"] = quaternion(z=2.6 + 0.15 * math.sin(2 * math.pi * phase))
    pose["elbow_L"] = quaternion(z=0.5 * math.sin(2 * math.pi * phase))
    return pose


def nod(phase):
    n = math.sin(2 * math.pi * phase)
    pose = idle(0.0)
    pose["spine"] = quaternion(x=0.06 * max(0.0, n))
    pose["head"] = quaternion(x=0.35 * max(0.0, n))
    return pose


CLIPS = [
    ("idle", 1.6, idle),
    ("walk", 0.8, lambda p: stride(p, 0.5, 0.7, 0.4, 0.3, 0.05, 0.03)),
    ("run", 0.5, lambda p: stride(p, 0.9, 1.4, 0.8, 1.3, 0.25, 0.07)),
    ("wave", 1.0, wave),
    ("nod", 2.0, nod),
]


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, rows, accessor_type, component_type, target=None, bounds=False):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        for row in rows:
            self.data += struct.pack("<" + fmt, *row)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component_type,
                    "count": len(rows), "type": accessor_type}
        if bounds:
            accessor["min"] = [min(row[i] for row in rows) for i in range(len(rows[0]))]
            accessor["max"] = [max(row[i] for row in rows) for i in range(len(rows[0]))]
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def world_positions():
    positions = {}
    for name, parent, offset, _ in JOINTS:
        base = positions[parent] if parent else (0.0, 0.0, 0.0)
        positions[name] = tuple(b + o for b, o in zip(base, offset))
    return positions


def box(centre, size):
    """24 vertices (flat normals) and 12 triangles of an axis-aligned box."""
    vertices, normals, indices = [], [], []
    for axis in range(3):
        for sign in (-1.0, 1.0):
            u, v = [(axis + 1) % 3, (axis + 2) % 3]
            if sign < 0:
                u, v = v, u
            start = len(vertices)
            for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                corner = [0.0, 0.0, 0.0]
                corner[axis] = sign * 0.5
                corner[u] = cu * 0.5
                corner[v] = cv * 0.5
                vertices.append(tuple(c + k * s for c, k, s in zip(centre, corner, size)))
                normal = [0.0, 0.0, 0.0]
                normal[axis] = sign
                normals.append(tuple(normal))
            indices += [start, start + 1, start + 2, start, start + 2, start + 3]
    return vertices, normals, indices


def build():
    buffer = Buffer()
    positions = world_positions()
    primitives = []
    for material in range(len(MATERIALS)):
        vertices, normals, joints, weights, indices = [], [], [], [], []
        for name, _, _, (centre, size) in JOINTS:
            if MATERIAL_OF.get(name, 0) != material:
                continue
            world = tuple(p + c for p, c in zip(positions[name], centre))
            v, n, i = box(world, size)
            indices += [len(vertices) + k for k in i]
            vertices += v
            normals += n
            joints += [(JOINT_INDEX[name], 0, 0, 0)] * len(v)
            weights += [(1.0, 0.0, 0.0, 0.0)] * len(v)
        primitives.append({
            "attributes": {
                "POSITION": buffer.add("3f", vertices, "VEC3", 5126, 34962, bounds=True),
                "NORMAL": buffer.add("3f", normals, "VEC3", 5126, 34962),
                "JOINTS_0": buffer.add("4H", joints, "VEC4", 5123, 34962),
                "WEIGHTS_0": buffer.add("4f", weights, "VEC4", 5126, 34962),
            },
            "indices": buffer.add("H", [(k,) for k in indices], "SCALAR", 5123, 34963),
            "material": material,
        })

    inverse_binds = []
    for name, *_ in JOINTS:
        x, y, z = positions[name]
        inverse_binds.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1))
    inverse_bind_accessor = buffer.add("16f", inverse_binds, "MAT4", 5126)

    nodes = []
    for name, parent, offset, _ in JOINTS:
        node = {"name": name, "translation": list(offset)}
        children = [i for i, joint in enumerate(JOINTS) if joint[1] == name]
        if children:
            node["children"] = children
        nodes.append(node)
    nodes.append({"name": "body", "mesh": 0, "skin": 0})

    animations = []
    for clip_name, length, pose_at in CLIPS:
        times = [length * k / (KEYS_PER_CLIP - 1) for k in range(KEYS_PER_CLIP)]
        poses = [pose_at(k / (KEYS_PER_CLIP - 1)) for k in range(KEYS_PER_CLIP)]
        time_accessor = buffer.add("f", [(t,) for t in times], "SCALAR", 5126, bounds=True)
        samplers, channels = [], []
        for name, *_ in JOINTS:
            rotations = [pose[name][0] if name == "hips" else pose[name] for pose in poses]
            samplers.append({"input": time_accessor, "interpolation": "LINEAR",
                             "output": buffer.add("4f", rotations, "VEC4", 5126)})
            channels.append({"sampler": len(samplers) - 1,
                             "target": {"node": JOINT_INDEX[name], "path": "rotation"}})
        translations = [pose["hips"][1] for pose in poses]
        samplers.append({"input": time_accessor, "interpolation": "LINEAR",
                         "output": buffer.add("3f", translations, "VEC3", 5126)})
        channels.append({"sampler": len(samplers) - 1,
                         "target": {"node": JOINT_INDEX["hips"], "path": "translation"}})
        animations.append({"name": clip_name, "samplers": samplers, "channels": channels})

    return {
        "asset": {"version": "2.0", "generator": "Morvane generate-character.py"},
        "scene": 0,
        "scenes": [{"nodes": [JOINT_INDEX["hips"], len(JOINTS)]}],
        "nodes": nodes,
        "meshes": [{"name": "body", "primitives": primitives}],
        "skins": [{"joints": list(range(len(JOINTS))), "skeleton": JOINT_INDEX["hips"],
                   "inverseBindMatrices": inverse_bind_accessor}],
        "materials": [{"name": name, "pbrMetallicRoughness": {
            "baseColorFactor": list(colour), "metallicFactor": 0.0, "roughnessFactor": 0.8}}
            for name, colour in MATERIALS],
        "animations": animations,
        "buffers": [{"byteLength": len(buffer.data), "uri": "data:application/octet-stream;base64,"
                     + base64.b64encode(bytes(buffer.data)).decode("ascii")}],
        "bufferViews": buffer.views,
        "accessors": buffer.accessors,
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "w", encoding="utf-8") as output:
        json.dump(build(), output, indent=1)
        output.write("\n")


if __name__ == "__main__":
    main()
