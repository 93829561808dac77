#!/usr/bin/env python3
"""check_stub_resources.py STUB VERSION LICENSE: fails unless the Windows stub carries its
application manifest (asInvoker, per-monitor DPI awareness, Common Controls 6, the supported
Windows versions) and its version resource (VERSION, the copyright line of LICENSE).

The PE file's resource directory is read here from its bytes, as Windows reads it."""

import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_VERSION = 16
RT_MANIFEST = 24
RESOURCE_DIRECTORY_ENTRY = 2

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


class Problem(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Problem(message)


class PeFile:
    def __init__(self, data):
        self.data = data
        check(data[:2] == b"MZ", "no DOS header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        check(data[pe:pe + 4] == b"PE\0\0", "no PE header")
        sections, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        optional = pe + 24
        magic, = struct.unpack_from("<H", data, optional)
        directory = optional + {0x10B: 96, 0x20B: 112}[magic]
        self.resource_rva, _ = struct.unpack_from("<II", data, directory + 8 *
                                                  RESOURCE_DIRECTORY_ENTRY)
        check(self.resource_rva, "no resource directory")
        self.sections = []
        table = optional + optional_size
        for index in range(sections):
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from(
                "<IIII", data, table + 40 * index + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))

    def at_rva(self, rva):
        for start, size, raw_offset in self.sections:
            if start <= rva < start + size:
                return raw_offset + rva - start
        raise Problem(f"RVA {rva:#x} lies in no section")

    def resources(self):
        """{(type, name, language): bytes} for resources with numeric ids."""
        base = self.at_rva(self.resource_rva)
        found = {}

        def walk(offset, path):
            named, numbered = struct.unpack_from("<HH", self.data, base + offset + 12)
            for index in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, base + offset + 16 + 8 * index)
                key = path + (name if name & 0x80000000 == 0 else f"name@{name & 0x7FFFFFFF}",)
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, key)
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    start = self.at_rva(rva)
                    found[key] = self.data[start:start + size]

        walk(0, ())
        return found


def one_resource(resources, kind, name):
    matching = [data for (each_kind, each_name, _), data in resources.items()
                if each_kind == kind and each_name == name]
    check(len(matching) == 1, f"{len(matching)} resources of type {kind} named {name}, not 1")
    return matching[0]


def check_manifest(text):
    root = ElementTree.fromstring(text)
    check(root.tag == f"{{{ASM_V1}}}assembly", f"the manifest's root is {root.tag}")

    levels = root.findall(f".//{{{ASM_V3}}}requestedExecutionLevel")
    check(len(levels) == 1 and levels[0].get("level") == "asInvoker" and
          levels[0].get("uiAccess") == "false", "the execution level is not asInvoker")

    awareness = root.findall(f".//{{{SETTINGS_2016}}}dpiAwareness")
    check(len(awareness) == 1 and
          [part.strip() for part in awareness[0].text.split(",")][0] == "PerMonitorV2",
          "dpiAwareness does not ask for PerMonitorV2 first")
    aware = root.findall(f".//{{{SETTINGS_2005}}}dpiAware")
    check(len(aware) == 1 and aware[0].text.strip().lower() == "true/pm",
          "dpiAware is not true/pm")

    controls = [identity for identity in root.findall(
        f"{{{ASM_V1}}}dependency/{{{ASM_V1}}}dependentAssembly/{{{ASM_V1}}}assemblyIdentity")
        if identity.get("name") == "Microsoft.Windows.Common-Controls"]
    check(len(controls) == 1, "no dependency on the common controls")
    expected = {"type": "win32", "version": "6.0.0.0", "processorArchitecture": "*",
                "publicKeyToken": "6595b64144ccf1df", "language": "*"}
    for attribute, value in expected.items():
        check(controls[0].get(attribute) == value,
              f"the common controls' {attribute} is {controls[0].get(attribute)}, not {value}")

    supported = {os.get("Id").lower() for os in root.findall(
        f"{{{COMPATIBILITY}}}compatibility/{{{COMPATIBILITY}}}application/"
        f"{{{COMPATIBILITY}}}supportedOS")}
    missing = [name for guid, name in SUPPORTED_OS.items() if guid not in supported]
    check(not missing, f"supportedOS lacks {', '.join(missing)}")


def version_blocks(data, offset=0):
    """The VS_VERSIONINFO tree: (key, type, value bytes, children), then where it ends."""
    def aligned(position):
        return (position + 3) & ~3

    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    check(length >= 6 and offset + length <= len(data), "a version block overruns its resource")
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    position = aligned(key_end + 2)
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[position:position + value_size]
    position = aligned(position + value_size)
    children = []
    while position < end:
        child, child_end = version_blocks(data, position)
        children.append(child)
        position = aligned(child_end)
    return (key, kind, value, children), end


def check_version(data, version, copyright_line):
    (key, _, fixed, children), _ = version_blocks(data)
    check(key == "VS_VERSION_INFO", f"the version resource starts with {key}")
    fields = struct.unpack_from("<13I", fixed)
    check(fields[0] == 0xFEEF04BD, "no VS_FIXEDFILEINFO")
    numbers = [int(part) for part in version.split(".")] + [0] * (4 - len(version.split(".")))
    packed = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
    check(fields[2:4] == packed, f"FILEVERSION is not {version}")
    check(fields[4:6] == packed, f"PRODUCTVERSION is not {version}")
    check(fields[9] == 1, "FILETYPE is not VFT_APP")

    strings = {}
    for block_key, _, _, tables in children:
        if block_key == "StringFileInfo":
            for _, _, _, entries in tables:
                for name, _, value, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    expected = {
        "FileDescription": "Vorlenta movie player",
        "ProductName": "Vorlenta",
        "FileVersion": version,
        "ProductVersion": version,
        "OriginalFilename": "vorlenta-player.exe",
        "LegalCopyright": copyright_line,
    }
    for name, value in expected.items():
        check(strings.get(name) == value, f"{name} is {strings.get(name)!r}, not {value!r}")


def main():
    stub, version, license_path = sys.argv[1:4]
    with open(license_path, encoding="utf-8") as license_file:
        copyright_line = next(line.strip() for line in license_file if line.startswith("Copyright"))
    with open(stub, "rb") as program:
        data = program.read()
    try:
        resources = PeFile(data).resources()
        check_manifest(one_resource(resources, RT_MANIFEST, 1))
        check_version(one_resource(resources, RT_VERSION, 1), version, copyright_line)
    except (Problem, struct.error, ElementTree.ParseError) as problem:
        print(f"{stub}: {problem}", file=sys.stderr)
        return 1
    print(f"{stub} carries its manifest and version {version}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
