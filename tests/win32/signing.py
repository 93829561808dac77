"""Authenticode signing as a publisher of player files signs them: Debian's osslsigncode with a
throw-away certificate that openssl makes for the test."""

import os
import shutil
import struct
import subprocess


class SigningTools:
    """A self-signed code-signing certificate and its key in `folder`, made once."""

    def __init__(self, folder):
        for tool in ("openssl", "osslsigncode"):
            if shutil.which(tool) is None:
                raise RuntimeError(f"{tool} is missing: scripts/install-deps.sh tests installs it")
        self.certificate = os.path.join(folder, "signer.pem")
        self.key = os.path.join(folder, "signer.key")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=Vorlenta test signer", "-addext",
                        "extendedKeyUsage=codeSigning", "-keyout", self.key, "-out",
                        self.certificate], check=True, capture_output=True)

    def sign(self, unsigned, signed):
        subprocess.run(["osslsigncode", "sign", "-certs", self.certificate, "-key", self.key,
                        "-n", "Vorlenta test", "-in", unsigned, "-out", signed], check=True,
                       capture_output=True)

    def verify(self, program):
        """osslsigncode's verdict on the signature, trusting our certificate: (passed, output)."""
        result = subprocess.run(["osslsigncode", "verify", "-CAfile", self.certificate, "-in",
                                 program], capture_output=True, text=True)
        return result.returncode == 0, result.stdout + result.stderr


def certificate_table(data):
    """The PE file's certificate table (data directory entry 4: a file offset and a size) and
    where that entry and the CheckSum lie."""
    pe, = struct.unpack_from("<I", data, 0x3C)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    entry = optional + {0x10B: 96, 0x20B: 112}[magic] + 4 * 8
    offset, size = struct.unpack_from("<II", data, entry)
    return {"offset": offset, "size": size, "entry": entry, "checksum": optional + 64}
