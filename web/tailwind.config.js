/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './mini-timer.html', './**/*.{vue,js}', '!./node_modules/**', '!./dist/**'],
  theme: { extend: {} },
  plugins: [],
}
