#!/usr/bin/env python3
"""What a Windows stub carries, read from its PE file's bytes as Windows reads them.

check_stub_pe.py resources STUB VERSION LICENSE: fails unless the stub carries its application
manifest (asInvoker, per-monitor DPI awareness, Common Controls 6, the supported Windows versions)
and its version resource (VERSION, the copyright line of LICENSE).

check_stub_pe.py imports STUB: fails if the stub imports a DPI function that Windows 7 lacks:
such an import would keep it from starting there, so the stub looks them up at run time.

check_stub_pe.py layout FILE: fails unless the resource section comes last, in the file and in
memory, so that vorlenta-pack can grow it, and the header's sizes agree with the sections: the
resource entry, SizeOfImage, SizeOfInitializedData and each section's alignment. A player file
whose resources vorlenta-pack rewrote must pass it as the linked stub does.

check_stub_pe.py code-size STUB KIB: fails if the stub's sections other than its resources (the
page's bundle with Ruffle, the artwork, the manifest and the notices) take more than KIB KiB of
the file: the player's own code and data, with the C and C++ runtime it links."""

import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_VERSION = 16
RT_MANIFEST = 24
IMPORT_DIRECTORY_ENTRY = 1
RESOURCE_DIRECTORY_ENTRY = 2
INITIALIZED_DATA = 0x40  # IMAGE_SCN_CNT_INITIALIZED_DATA
# Windows 8.1 and 10 brought these; shcore.dll itself came with 8.1.
NEWER_THAN_WINDOWS_7 = {
    "AdjustWindowRectExForDpi", "EnableNonClientDpiScaling", "GetAwarenessFromDpiAwarenessContext",
    "GetDpiForMonitor", "GetDpiForSystem", "GetDpiForWindow", "GetSystemMetricsForDpi",
    "GetThreadDpiAwarenessContext", "GetWindowDpiAwarenessContext", "SetProcessDpiAwareness",
    "SetProcessDpiAwarenessContext", "SetThreadDpiAwarenessContext", "SystemParametersInfoForDpi",
}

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
        self.wide = magic == 0x20B
        directory = optional + {0x10B: 96, 0x20B: 112}[magic]
        self.import_rva, _ = struct.unpack_from("<II", data, directory + 8 *
                                                IMPORT_DIRECTORY_ENTRY)
        self.resource_rva, _ = struct.unpack_from("<II", data, directory + 8 *
                                                  RESOURCE_DIRECTORY_ENTRY)
        self.sections = []
        self.file_sizes = {}  # section name: bytes it takes in the file
        table = optional + optional_size
        for index in range(sections):
            name = data[table + 40 * index:table + 40 * index + 8].rstrip(b"\0").decode("ascii")
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from(
                "<IIII", data, table + 40 * index + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))
            self.file_sizes[name] = self.file_sizes.get(name, 0) + raw_size

    def at_rva(self, rva):
        for start, size, raw_offset in self.sections:
            if start <= rva < start + size:
                return raw_offset + rva - start
        raise Problem(f"RVA {rva:#x} lies in no section")

    def text_at(self, rva):
        start = self.at_rva(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        """{DLL name: [function names]}; a function imported by ordinal is "#ordinal"."""
        found = {}
        descriptor = self.at_rva(self.import_rva)
        thunk_format, ordinal_flag = ("<Q", 1 << 63) if self.wide else ("<I", 1 << 31)
        while True:
            names_rva, _, _, dll_rva, addresses_rva = struct.unpack_from("<IIIII", self.data,
                                                                         descriptor)
            if dll_rva == 0:
                return found
            functions = found.setdefault(self.text_at(dll_rva), [])
            thunk = self.at_rva(names_rva or addresses_rva)
            while True:
                entry, = struct.unpack_from(thunk_format, self.data, thunk)
                if entry == 0:
                    break
                functions.append(f"#{entry & 0xFFFF}" if entry & ordinal_flag
                                 else self.text_at((entry & 0x7FFFFFFF) + 2))
                thunk += struct.calcsize(thunk_format)
            descriptor += 20

    def resources(self):
        """{(type, name, language): bytes} for resources with numeric ids."""
        check(self.resource_rva, "no resource directory")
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
        "FileDescription": "Vorlenta",
        "Comments": "Vorlenta movie player",
        "ProductName": "Vorlenta",
        "FileVersion": version,
        "ProductVersion": version,
        "OriginalFilename": "vorlenta-player.exe",
        "LegalCopyright": copyright_line,
    }
    for name, value in expected.items():
        check(strings.get(name) == value, f"{name} is {strings.get(name)!r}, not {value!r}")


def check_layout(data):
    """The section table and the header's sizes, as a loader and a signing tool rely on them."""
    pe, = struct.unpack_from("<I", data, 0x3C)
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    initialized_data, = struct.unpack_from("<I", data, optional + 8)
    section_alignment, file_alignment = struct.unpack_from("<II", data, optional + 32)
    image_size, = struct.unpack_from("<I", data, optional + 56)
    directory = optional + {0x10B: 96, 0x20B: 112}[magic]
    resource_rva, resource_size = struct.unpack_from("<II", data, directory + 8 *
                                                     RESOURCE_DIRECTORY_ENTRY)
    sections = []
    for index in range(count):
        entry = optional + optional_size + 40 * index
        name = data[entry:entry + 8].rstrip(b"\0").decode("ascii")
        virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
        characteristics, = struct.unpack_from("<I", data, entry + 36)
        sections.append((name, virtual_size, rva, raw_size, raw_offset, characteristics))
    last = max(sections, key=lambda section: section[2])
    name, virtual_size, rva, raw_size, raw_offset, _ = last
    check(name == ".rsrc", f"the last section in memory is {name}, not .rsrc")
    check(raw_offset == max(section[4] for section in sections if section[3]),
          "the resource section is not the last in the file")
    check(raw_offset + raw_size <= len(data), "the resource section runs past the end of the file")
    check((resource_rva, resource_size) == (rva, virtual_size),
          f"the resource entry names {resource_size} bytes at {resource_rva:#x}, the section "
          f"holds {virtual_size} at {rva:#x}")
    aligned = -(-(rva + virtual_size) // section_alignment) * section_alignment
    check(image_size == aligned, f"SizeOfImage is {image_size:#x}, not {aligned:#x}")
    def aligned_size(size):
        return -(-size // file_alignment) * file_alignment

    # The linker leaves the last section's size short of the alignment, and counts it aligned.
    for name, _, _, raw_size, raw_offset, _ in sections:
        check(raw_offset % file_alignment == 0 and
              (name == ".rsrc" or raw_size % file_alignment == 0),
              f"{name} is not aligned to the file alignment {file_alignment}")
    initialized = sum(aligned_size(section[3]) for section in sections
                      if section[5] & INITIALIZED_DATA)
    check(initialized_data == initialized,
          f"SizeOfInitializedData is {initialized_data:#x}, the sections hold {initialized:#x}")


def check_imports(pe):
    imports = pe.imports()
    check(imports, "no imports")
    check("shcore.dll" not in {dll.lower() for dll in imports}, "it imports shcore.dll")
    newer = sorted(name for functions in imports.values() for name in functions
                   if name in NEWER_THAN_WINDOWS_7)
    check(not newer, f"it imports {', '.join(newer)}")


def check_code_size(pe, limit_kib):
    """Prints every section's size and fails when those other than .rsrc exceed the limit."""
    for name, size in pe.file_sizes.items():
        print(f"{name:8} {size / 1024:8.1f} KiB")
    code = sum(size for name, size in pe.file_sizes.items() if name != ".rsrc")
    print(f"all but .rsrc: {code / 1024:.1f} KiB (at most {limit_kib} KiB)")
    check(code <= limit_kib * 1024, f"its sections other than .rsrc take {code / 1024:.1f} KiB, "
          f"more than {limit_kib} KiB")


def main():
    command, stub = sys.argv[1:3]
    with open(stub, "rb") as program:
        data = program.read()
    try:
        pe = PeFile(data)
        if command == "code-size":
            check_code_size(pe, int(sys.argv[3]))
            return 0
        if command == "layout":
            check_layout(data)
            print(f"{stub} ends with its resources, and its header's sizes agree")
            return 0
        if command == "imports":
            check_imports(pe)
            print(f"{stub} imports no DPI function that Windows 7 lacks")
            return 0
        version, license_path = sys.argv[3:5]
        with open(license_path, encoding="utf-8") as license_file:
            copyright_line = next(line.strip() for line in license_file
                                  if line.startswith("Copyright"))
        resources = pe.resources()
        check_manifest(one_resource(resources, RT_MANIFEST, 1))
        check_version(one_resource(resources, RT_VERSION, 1), version, copyright_line)
    except (Problem, struct.error, ElementTree.ParseError) as problem:
        print(f"{stub}: {problem}", file=sys.stderr)
        return 1
    print(f"{stub} carries its manifest and version {version}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
