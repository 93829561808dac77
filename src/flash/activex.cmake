# the ActiveX binding
