import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { resolve } from 'node:path'

// Two entry documents, embedded into the program after the build.
export default defineConfig({
  root: __dirname,
  base: '/',
  plugins: [vue()],
  resolve: {
    alias: {
      '@': resolve(__dirname),
      // Debian's fonts-dejavu-core: the Unicode font of the PDFs.
      '@dejavu': '/usr/share/fonts/truetype/dejavu',
      // Debian's fonts-droid-fallback, fonts-tlwg-loma-ttf and fonts-lohit-deva:
      // the PDFs' fonts of Chinese, Japanese and Korean, of Thai, of Devanagari.
      '@droid': '/usr/share/fonts-droid-fallback/truetype',
      '@tlwg': '/usr/share/fonts/truetype/tlwg',
      '@lohit': '/usr/share/fonts/truetype/lohit-devanagari',
      // Debian's fonts-symbola: the PDFs' font of what DejaVu Sans lacks (emoji, symbols).
      '@symbola': '/usr/share/fonts/truetype/ancient-scripts',
    },
  },
  build: {
    outDir: resolve(__dirname, 'dist'),
    emptyOutDir: true,
    target: 'es2022',
    rollupOptions: {
      input: {
        main: resolve(__dirname, 'index.html'),
        'mini-timer': resolve(__dirname, 'mini-timer.html'),
      },
    },
  },
  test: {
    environment: 'happy-dom',
    // Tests never fetch the web fonts' stylesheets.
    environmentOptions: { happyDOM: { settings: { disableCSSFileLoading: true, handleDisabledFileLoadingAsSuccess: true } } },
    // Each test file in a process of its own: the time zone tests set process.env.TZ.
    pool: 'forks',
    include: ['**/*.spec.js'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
  },
})
