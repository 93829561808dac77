# the Ruffle binding
