// Placeholder so that a concern with no sources yet still forms a library.
